#pragma once
// Replacements of the file calls of the player, urlmon and shlwapi: names
// with path macros are expanded, names of in-memory files open handles of
// the in-memory table, and everything else goes to the system unchanged.
#include <windows.h>

namespace ax {

HANDLE WINAPI RedirectedCreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
HANDLE WINAPI RedirectedCreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
DWORD WINAPI RedirectedGetFileAttributesA(LPCSTR);
DWORD WINAPI RedirectedGetFileAttributesW(LPCWSTR);
HANDLE WINAPI RedirectedFindFirstFileA(LPCSTR, LPWIN32_FIND_DATAA);
HANDLE WINAPI RedirectedFindFirstFileW(LPCWSTR, LPWIN32_FIND_DATAW);
BOOL WINAPI RedirectedReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
DWORD WINAPI RedirectedSetFilePointer(HANDLE, LONG, PLONG, DWORD);
DWORD WINAPI RedirectedGetFileSize(HANDLE, LPDWORD);
BOOL WINAPI RedirectedCloseHandle(HANDLE);
DWORD WINAPI RedirectedGetModuleFileNameA(HMODULE, LPSTR, DWORD);

// The player's own file, as the replacement of GetModuleFileNameA tells it.
inline constexpr char kPlayerHostFile[] = "\\dozudiri.swf";

} // namespace ax
