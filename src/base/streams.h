#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ax {

// Random-access bytes to read from: a file, or memory in tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // Reads up to out.size() bytes at offset; returns how many were read
    // (fewer only at the end of the source). Offsets outside the source read 0.
    virtual size_t ReadAt(int64_t offset, std::span<uint8_t> out) = 0;
    // What error messages call the source.
    virtual const std::string& Path() const = 0;
};

// A sink for written bytes.
class WriteStream {
public:
    virtual ~WriteStream() = default;
    virtual void Write(std::span<const uint8_t> bytes) = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(std::span<const uint8_t> bytes, std::string path) : bytes_(bytes), path_(std::move(path)) {}
    int64_t Size() const override { return int64_t(bytes_.size()); }
    size_t ReadAt(int64_t offset, std::span<uint8_t> out) override;
    const std::string& Path() const override { return path_; }

private:
    std::span<const uint8_t> bytes_;
    std::string path_;
};

class MemoryStream final : public WriteStream {
public:
    void Write(std::span<const uint8_t> bytes) override { data.insert(data.end(), bytes.begin(), bytes.end()); }
    std::vector<uint8_t> data;
};

} // namespace ax
