#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/streams.h"

namespace ax {

// Files by ANSI path. The Windows build implements this with the Win32 API,
// the native build with POSIX calls; both raise ax::Error with the path.

#ifdef _WIN32
constexpr char kPathDelim = '\\';
#else
constexpr char kPathDelim = '/';
#endif

// Opened read-only, letting others read and write the file meanwhile.
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::string& path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int64_t Size() const override;
    size_t ReadAt(int64_t offset, std::span<uint8_t> out) override;
    const std::string& Path() const override { return path_; }

private:
    std::string path_;
    intptr_t handle_;
};

// Created, or truncated when it exists.
class OutputFile final : public WriteStream {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const uint8_t> bytes) override;
    // Sets the last-write time only (a Windows FILETIME: 100 ns since 1601 UTC).
    void SetLastWriteTime(uint64_t fileTime);
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    intptr_t handle_;
};

// Reads the whole file; throws ax::Error when it cannot.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Last-write time as a FILETIME; throws ax::Error when it cannot be read.
uint64_t FileLastWriteTime(const std::string& path);
bool RemoveFile(const std::string& path);
// True when something (a file or a folder) exists at the path.
bool PathExists(const std::string& path);
std::string CurrentExecutablePath();

} // namespace ax
