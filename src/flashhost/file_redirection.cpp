/*
 * Replaces Win32 file functions with versions that rewrite or serve names before the system sees
 * them. Each call that takes a name first upper-cases it and expands its path macros. When
 * ExpandPlayerPath reports an expansion, the real function gets the expanded name; otherwise,
 * names found in the in-memory file table get a handle built from the table's integer handle. The
 * calls that take a handle recognise such handles through MemoryFileIndex and answer from the
 * table inside WithMemoryFiles; anything else passes to the real function untouched. Wide names
 * are turned into ANSI for lookup and expansion, and expanded names back into wide text for the
 * real call.
 */
#include "flashhost/file_redirection.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "commands/fs_command_args.h"
#include "flashhost/memory_file_store.h"
#include "flashhost/player_redirections.h"
#include "flashhost/real_functions.h"

namespace ax {
namespace {

// The upper-cased name with its macros expanded, when it has any.
bool Expanded(const char* name, std::string& expanded) {
    // Upper-casing makes macro matching case-blind; the upper-cased text is used only when an
    // expansion happened, the caller's original name otherwise.
    expanded = Upper(name);
    return ExpandPlayerPath(expanded);
}

bool Expanded(const wchar_t* name, std::string& expanded) {
    const std::string ansi = WideToAnsiText(name);
    return Expanded(ansi.c_str(), expanded);
}

std::string Ansi(const char* name) { return name; }
std::string Ansi(const wchar_t* name) { return WideToAnsiText(name); }

// The table's integer handle widened to pointer size; MemoryFileIndex maps such a value back to
// its table index in the other replacements.
HANDLE HandleOf(int32_t memoryHandle) { return reinterpret_cast<HANDLE>(intptr_t(memoryHandle)); }

} // namespace

HANDLE WINAPI RedirectedCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE templateFile) {
    std::string expanded;
    if (name && Expanded(name, expanded))
        return Real().CreateFileA(expanded.c_str(), access, share, security, disposition, flags, templateFile);
    // Only reads are served from memory: a name opened for writing reaches the real CreateFileA
    // even when the table holds it.
    if (name && (access & GENERIC_READ))
        if (auto handle = FindMemoryFile(name)) return HandleOf(*handle);
    return Real().CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

HANDLE WINAPI RedirectedCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE templateFile) {
    std::string expanded;
    if (name && Expanded(name, expanded))
        return Real().CreateFileW(AnsiToWideText(expanded).c_str(), access, share, security, disposition, flags,
                                  templateFile);
    if (name && (access & GENERIC_READ))
        if (auto handle = FindMemoryFile(Ansi(name))) return HandleOf(*handle);
    return Real().CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

DWORD WINAPI RedirectedGetFileAttributesA(LPCSTR name) {
    std::string expanded;
    if (name && Expanded(name, expanded)) return Real().GetFileAttributesA(expanded.c_str());
    // A memory file reports itself read-only, in line with CreateFile serving it for reading only.
    if (name && FindMemoryFile(name)) return FILE_ATTRIBUTE_READONLY;
    return Real().GetFileAttributesA(name);
}

DWORD WINAPI RedirectedGetFileAttributesW(LPCWSTR name) {
    std::string expanded;
    if (name && Expanded(name, expanded)) return Real().GetFileAttributesW(AnsiToWideText(expanded).c_str());
    if (name && FindMemoryFile(Ansi(name))) return FILE_ATTRIBUTE_READONLY;
    return Real().GetFileAttributesW(name);
}

template <typename Char, typename FindData, typename RealFind>
HANDLE FindFirst(const Char* name, FindData* data, RealFind realFind) {
    std::string expanded;
    // The expanded name goes to the real search in the caller's character width, chosen at compile
    // time by the character type.
    if (name && Expanded(name, expanded)) {
        if constexpr (std::is_same_v<Char, char>)
            return realFind(expanded.c_str(), data);
        else
            return realFind(AnsiToWideText(expanded).c_str(), data);
    }
    if (name && data) {
        std::optional<int32_t> handle = FindMemoryFile(Ansi(name));
        if (handle) {
            // Only the attributes and the size: the name fields stay as they were.
            WithMemoryFiles([&](InMemoryFiles& files) {
                data->dwFileAttributes = FILE_ATTRIBUTE_READONLY;
                data->nFileSizeHigh = 0;
                data->nFileSizeLow = files.Size(*files.IndexOf(*handle));
            });
            return HandleOf(*handle);
        }
    }
    // Neither expanded nor in the table: the real search with the caller's own name.
    return realFind(name, data);
}

HANDLE WINAPI RedirectedFindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
    return FindFirst(name, data, Real().FindFirstFileA);
}

HANDLE WINAPI RedirectedFindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data) {
    return FindFirst(name, data, Real().FindFirstFileW);
}

BOOL WINAPI RedirectedReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
    std::optional<size_t> index = MemoryFileIndex(handle);
    // Handles not in the table, and buffers that cannot take count bytes, go to the real ReadFile,
    // which reports the outcome itself.
    if (!index || ::IsBadWritePtr(buffer, count)) return Real().ReadFile(handle, buffer, count, read, overlapped);
    // A zero count succeeds at once without entering the table.
    if (count == 0) return TRUE;
    DWORD n = 0;
    // Read returns how many bytes it copied, which can be fewer than asked at the end of the file;
    // the overlapped structure plays no part here.
    WithMemoryFiles([&](InMemoryFiles& files) { n = files.Read(*index, buffer, count); });
    if (read) *read = n;
    return TRUE;
}

DWORD WINAPI RedirectedSetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
    std::optional<size_t> index = MemoryFileIndex(handle);
    if (!index || (distanceHigh && ::IsBadWritePtr(distanceHigh, 4)))
        return Real().SetFilePointer(handle, distance, distanceHigh, method);
    // Memory files use 32-bit positions, so the high part is always 0 and the new position returns
    // as the low part.
    if (distanceHigh) *distanceHigh = 0;
    int32_t position = 0;
    WithMemoryFiles([&](InMemoryFiles& files) { position = files.Seek(*index, distance, method); });
    return DWORD(position);
}

DWORD WINAPI RedirectedGetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    std::optional<size_t> index = MemoryFileIndex(handle);
    if (!index || (sizeHigh && ::IsBadWritePtr(sizeHigh, 4))) return Real().GetFileSize(handle, sizeHigh);
    if (sizeHigh) *sizeHigh = 0;
    DWORD size = 0;
    WithMemoryFiles([&](InMemoryFiles& files) { size = files.Size(*index); });
    return size;
}

BOOL WINAPI RedirectedCloseHandle(HANDLE handle) {
    // The entry stays; its handle simply needs no closing.
    if (MemoryFileIndex(handle)) return TRUE;
    return Real().CloseHandle(handle);
}

DWORD WINAPI RedirectedGetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    // Only the null module, the host program itself, is answered here; every other module goes to
    // the system.
    if (module) return Real().GetModuleFileNameA(module, buffer, size);
    // The player sees its host as a movie file in the current folder.
    char folder[MAX_PATH + 1] = {};
    // When the current folder does not fit or cannot be read, the folder part is dropped and the
    // answer is the host file name alone.
    const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, folder);
    const std::string answer = std::string(folder, length <= MAX_PATH ? length : 0) + kPlayerHostFile;
    if (!buffer || size == 0) return 0;
    // The copy is cut to size - 1 characters and always terminated; with size 10 and a
    // 20-character answer, 9 characters are copied, buffer[9] is 0 and 9 is returned.
    const DWORD n = DWORD(std::min<size_t>(answer.size(), size - 1));
    std::memcpy(buffer, answer.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace ax
