/*
 * Answers the macro folders from shell and kernel calls. The documents and application-data paths
 * are cached under mutex_, and the runtime folder is held as it was last set from outside.
 */
#include <windows.h>

#include <shlobj.h>

#include "commands/system_macro_folders.h"

namespace ax {

std::string SpecialFolderPath(int folderId) {
    LPITEMIDLIST list = nullptr;
    // A failed lookup or a null item list gives an empty path. Otherwise the list is freed through
    // the shell allocator once its path has been copied out.
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, folderId, &list)) || !list) return {};
    char path[MAX_PATH + 1] = {};
    ::SHGetPathFromIDListA(list, path);
    IMalloc* allocator = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(list);
        allocator->Release();
    }
    return path;
}

// The shell is asked outside the lock so a slow lookup does not hold up other callers. If two
// threads race, the first non-empty answer stored wins and both return it.
std::string SystemMacroFolders::Cached(std::string& cache, int folderId) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!cache.empty()) return cache;
    }
    // An empty answer is asked again next time.
    std::string path = SpecialFolderPath(folderId);
    std::lock_guard<std::mutex> lock(mutex_);
    if (cache.empty()) cache = path;
    return cache;
}

std::string SystemMacroFolders::ExecutablePath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length <= MAX_PATH ? length : 0);
}

std::string SystemMacroFolders::DocumentsFolder() { return Cached(documents_, CSIDL_PERSONAL); }

std::string SystemMacroFolders::AppDataFolder() { return Cached(appData_, CSIDL_APPDATA); }

std::string SystemMacroFolders::RuntimeFolder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return runtimeFolder_;
}

void SystemMacroFolders::SetRuntimeFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    runtimeFolder_ = folder;
}

std::string SystemMacroFolders::FirstCdromDrive() {
    // Drives are scanned from a to z, and the first CD-ROM drive is returned in a form such as
    // "e:", with no backslash.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (::GetDriveTypeA(root) == DRIVE_CDROM) return {letter, ':'};
    }
    return {};
}

} // namespace ax
