#pragma once
// Builds executables with appended sessions for the tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ax::test {

struct PackedFile {
    PackedFile(std::string name, std::vector<uint8_t> data, std::string tag = "", std::string directory = "")
        : name(std::move(name)), data(std::move(data)), tag(std::move(tag)), directory(std::move(directory)) {}
    std::string name;
    std::vector<uint8_t> data;
    std::string tag;
    std::string directory;
    uint64_t lastWriteTime = 132537600000000000ULL; // 2020-12-30 00:00 UTC
};

// A stand-in program image of `size` bytes.
std::vector<uint8_t> FakeImage(size_t size = 4096);
// Appends one session to `exe`.
void AppendSession(std::vector<uint8_t>& exe, const std::vector<PackedFile>& files, const std::string& name);
// Bytes where every other 4 KiB run is random (incompressible) and the rest repeats.
std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // With a trailing path delimiter.
    std::string Path() const;
    std::string File(const std::string& name) const { return Path() + name; }
    std::vector<std::string> List() const; // file names, sorted

private:
    std::filesystem::path dir_;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ax::test
