/*
 * Builds executables for the session tests and manages their files. FakeImage makes a program
 * image, and AppendSession writes PackedFile entries through SessionWriter and then adds the
 * finished bytes to the end. MixedBytes mixes compressible and incompressible data, and TempDir
 * gives each test its own folder that it removes at the end.
 */
#include "session_fixture.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>

#include "base/file_system.h"
#include "base/streams.h"
#include "payload/session_format.h"

namespace ax::test {

std::vector<uint8_t> FakeImage(size_t size) {
    std::vector<uint8_t> image(size);
    // The i × 7 + 3 pattern wraps modulo 256. The first two bytes are then overwritten when there
    // is room for them.
    for (size_t i = 0; i < size; ++i) image[i] = uint8_t(i * 7 + 3);
    if (size >= 2) image[0] = 'M', image[1] = 'Z';
    return image;
}

void AppendSession(std::vector<uint8_t>& exe, const std::vector<PackedFile>& files, const std::string& name) {
    MemoryStream out;
    // The writer is given the current image length as the session start, so the trailer's offsets
    // match where the bytes land once they are appended.
    SessionWriter writer(out, int64_t(exe.size()));
    for (const auto& f : files) {
        SessionFileHeader h;
        h.fileName = f.name;
        h.directory = f.directory;
        h.tag = f.tag;
        h.lastWriteTime = f.lastWriteTime;
        writer.AddFile(h, f.data);
    }
    writer.Finish(name);
    exe.insert(exe.end(), out.data.begin(), out.data.end());
}

std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    // Even 4096-byte blocks repeat an eight-character text, and odd blocks take bytes from the
    // seeded generator. Output therefore changes with the seed but is the same for the same seed
    // on every run.
    for (size_t i = 0; i < size; ++i) bytes[i] = (i / 4096) % 2 ? uint8_t(rng()) : uint8_t("axengine"[i % 8]);
    return bytes;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // A random number plus a process-wide counter keeps folder names apart, both between processes
    // and between TempDirs made in one process.
    dir_ =
        std::filesystem::temp_directory_path() / ("axtest-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string TempDir::Path() const { return dir_.string() + kPathDelim; }

std::vector<std::string> TempDir::List() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadFile(const std::string& path) { return ReadWholeFile(path); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile out(path);
    out.Write(bytes);
}

} // namespace ax::test
