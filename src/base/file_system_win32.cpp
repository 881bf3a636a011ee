/*
 * Implements the file classes and helpers with the Win32 API, keeping each HANDLE in an intptr_t
 * field and adding the system's message text to each failure it reports. Reads are positioned
 * through OVERLAPPED offsets, and write times are passed as FILETIME values without conversion.
 */
#include <windows.h>

#include "base/file_system.h"

#include "base/error.h"
#include "base/system_text.h"

namespace ax {
namespace {

// Turns the stored intptr_t back into the HANDLE it came from.
HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

} // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Error("Cannot open file \"" + path + "\". " + SystemErrorText(::GetLastError()));
    handle_ = reinterpret_cast<intptr_t>(h);
}

InputFile::~InputFile() { ::CloseHandle(H(handle_)); }

int64_t InputFile::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(H(handle_), &size)) throw Error("Stream read error on " + path_);
    return size.QuadPart;
}

size_t InputFile::ReadAt(int64_t offset, std::span<uint8_t> out) {
    if (offset < 0) return 0;
    size_t done = 0;
    while (done < out.size()) {
        // On a handle opened without overlapped I/O, the OVERLAPPED offset makes ReadFile read at
        // that position and wait for it, so no separate seek is needed.
        OVERLAPPED at{};
        uint64_t pos = uint64_t(offset) + done;
        at.Offset = DWORD(pos);
        at.OffsetHigh = DWORD(pos >> 32);
        DWORD got = 0;
        if (!::ReadFile(H(handle_), out.data() + done, DWORD(out.size() - done), &got, &at)) {
            // Reading at or past the end can fail with ERROR_HANDLE_EOF; that ends the read with
            // what was gathered rather than throwing.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            throw Error("Stream read error on " + path_ + ". " + SystemErrorText(::GetLastError()));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    // Share mode 0 keeps others from opening the file until it is closed, and CREATE_ALWAYS
    // truncates an existing file.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Error("Cannot create file \"" + path + "\". " + SystemErrorText(::GetLastError()));
    handle_ = reinterpret_cast<intptr_t>(h);
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!::WriteFile(H(handle_), bytes.data() + done, DWORD(bytes.size() - done), &wrote, nullptr) || wrote == 0)
            throw Error("Stream write error on " + path_ + ". " + SystemErrorText(::GetLastError()));
        done += wrote;
    }
}

void OutputFile::SetLastWriteTime(uint64_t fileTime) {
    // Null pointers for the creation and access times leave them unchanged.
    FILETIME ft{DWORD(fileTime), DWORD(fileTime >> 32)};
    ::SetFileTime(H(handle_), nullptr, nullptr, &ft);
}

void OutputFile::Close() {
    if (handle_ != reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) ::CloseHandle(H(handle_));
    handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

uint64_t FileLastWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Reads the time from the file's attributes without opening the file.
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        throw Error("Cannot open file \"" + path + "\". " + SystemErrorText(::GetLastError()));
    return data.ftLastWriteTime.dwLowDateTime | uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

bool PathExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string CurrentExecutablePath() {
    // GetModuleFileNameA returns the size it was given when the path is truncated, which makes
    // SystemText retry with a larger buffer.
    return SystemText([](DWORD size, char* buf) { return ::GetModuleFileNameA(nullptr, buf, size); });
}

} // namespace ax
