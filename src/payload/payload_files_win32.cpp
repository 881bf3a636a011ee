/*
 * Implements PayloadFileSystem with the ANSI Win32 file, mutex and shell calls, plus two path
 * helpers. FolderInUse combines two checks: first, whether the folder's named mutex exists, and
 * only if it does not, whether any file below the folder refuses exclusive opening. DeleteTree
 * hands the whole folder to the shell's delete operation with every dialog turned off.
 */
#include "payload/payload_files_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "base/message_pump.h"
#include "base/unique_handle.h"
#include "base/system_text.h"
#include "payload/runtime_folder.h"

namespace ax {
namespace {

// Tells UniqueHandle that INVALID_HANDLE_VALUE means no handle and that FindClose releases a
// search handle.
struct FindHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
using UniqueFind = UniqueHandle<FindHandleTraits>;

// True when some file below the folder cannot be opened for exclusive use.
bool AnyFileOpen(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    // The pattern "folder\*" lists every entry. A folder that cannot be listed, such as a missing
    // one, counts as having no open file.
    UniqueFind find(::FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!find) return false;
    do {
        std::string name = found.cFileName;
        // Without skipping "." and "..", the walk would recurse into the same folder or its
        // parent.
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A subfolder is searched depth first, and the first open file found anywhere ends the
            // whole walk with true.
            if (AnyFileOpen(path)) return true;
            continue;
        }
        // Share mode 0 asks for sole access, so this fails while any other handle is open on the
        // file. OPEN_EXISTING keeps the probe from creating or truncating anything. Any failure,
        // including a denied access, counts as the file being open.
        UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return true;
    } while (::FindNextFileA(find.get(), &found));
    return false;
}

} // namespace

bool Win32PayloadFileSystem::FolderExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // A missing path gives INVALID_FILE_ATTRIBUTES, and an existing plain file gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

PayloadFileSystem::MakeResult Win32PayloadFileSystem::MakeFolder(const std::string& path) {
    if (::CreateDirectoryA(path.c_str(), nullptr)) return MakeResult::Created;
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? MakeResult::Exists : MakeResult::Failed;
}

bool Win32PayloadFileSystem::RemoveEmptyFolder(const std::string& path) {
    // RemoveDirectoryA fails on a folder that still has entries, which is what keeps the
    // interface's empty-only rule.
    return ::RemoveDirectoryA(path.c_str()) != 0;
}

bool Win32PayloadFileSystem::EraseFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

bool Win32PayloadFileSystem::FolderInUse(const std::string& path) {
    // The name comes from FolderMutexName, so it matches the mutex a running instance holds for
    // this folder. The handle is closed again at once, and the slower file probe runs only when no
    // such mutex exists.
    UniqueKernelHandle mutex(::OpenMutexA(SYNCHRONIZE, FALSE, FolderMutexName(path).c_str()));
    return mutex || AnyFileOpen(path);
}

bool Win32PayloadFileSystem::DeleteTree(const std::string& path) {
    std::string from = path;
    from.push_back('\0'); // the list ends with a second zero
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // These flags suppress the confirmation prompt, the progress window and error dialogs, so the
    // call never waits on the user.
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return ::SHFileOperationA(&op) == 0;
}

void Win32PayloadFileSystem::ProcessMessages() { ProcessPendingMessages(); }

void Win32PayloadFileSystem::Pause(int milliseconds) { ::Sleep(DWORD(milliseconds)); }

std::string SystemTempFolder() { return SystemText(::GetTempPathA); }

std::string FolderOf(const std::string& path) {
    // Both separators count, so "C:\a\b.txt" gives "C:\a". A bare name gives an empty string.
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace ax
