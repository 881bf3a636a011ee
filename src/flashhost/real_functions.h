#pragma once
// The system's own addresses of the functions whose words the import scans
// replace; the replacements call through them for everything that is not
// the runtime's business.
#include <windows.h>
#include <mmsystem.h>
#include <urlmon.h>

namespace ax {

struct RealFunctions {
    decltype(&::CreateFileA) CreateFileA = nullptr;
    decltype(&::CreateFileW) CreateFileW = nullptr;
    decltype(&::GetFileAttributesA) GetFileAttributesA = nullptr;
    decltype(&::GetFileAttributesW) GetFileAttributesW = nullptr;
    decltype(&::ReadFile) ReadFile = nullptr;
    decltype(&::SetFilePointer) SetFilePointer = nullptr;
    decltype(&::GetFileSize) GetFileSize = nullptr;
    decltype(&::GetModuleFileNameA) GetModuleFileNameA = nullptr;
    decltype(&::CloseHandle) CloseHandle = nullptr;
    decltype(&::CreateFileMappingA) CreateFileMappingA = nullptr;
    decltype(&::FindFirstFileA) FindFirstFileA = nullptr;
    decltype(&::FindFirstFileW) FindFirstFileW = nullptr;
    decltype(&::waveOutWrite) waveOutWrite = nullptr;
    decltype(&::CreateURLMoniker) CreateURLMoniker = nullptr;
    using HlinkNavigate = HRESULT(WINAPI*)(IMoniker*, LPCWSTR, LPCWSTR, IUnknown*, IBindCtx*, IBindStatusCallback*,
                                           DWORD, DWORD);
    HlinkNavigate HlinkSimpleNavigateToMoniker = nullptr;
    decltype(&::GetKeyState) GetKeyState = nullptr;
    decltype(&::TrackPopupMenu) TrackPopupMenu = nullptr;
    decltype(&::SetCursor) SetCursor = nullptr;
};

// Filled before each scan.
RealFunctions& Real();

} // namespace ax
