#include "uninstall/uninstall_mode.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/process_state.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/unique_handle.h"
#include "registry/registry3.h"
#include "uninstall/uninstall_list.h"

namespace ax {
namespace {

// Button captions for the next message box this thread activates.
struct ButtonCaption {
    int id;
    std::string text;
};
const std::vector<ButtonCaption>* pendingCaptions = nullptr;

LRESULT CALLBACK CaptionButtonsHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && pendingCaptions) {
        for (const ButtonCaption& b : *pendingCaptions) ::SetDlgItemTextA(HWND(wParam), b.id, b.text.c_str());
        pendingCaptions = nullptr;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// A modal information box with the installer's captions on its buttons.
int ShowMessageDialog(const std::string& text, const std::string& caption, UINT buttons,
                      const std::vector<ButtonCaption>& captions) {
    UniqueHook hook(::SetWindowsHookExA(WH_CBT, CaptionButtonsHook, nullptr, ::GetCurrentThreadId()));
    pendingCaptions = &captions;
    const int answer =
        ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), buttons | MB_ICONINFORMATION | MB_TASKMODAL);
    pendingCaptions = nullptr;
    return answer;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

bool ParseHandle(const std::string& text, uintptr_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uintptr_t(c - '0');
    }
    return true;
}

bool Missing(LONG result) { return result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND; }

// True when a key opened as itself is a registry link: its sub-keys are
// another key's, which the list did not name.
bool IsLink(HKEY key) {
    DWORD type = 0;
    return ::RegQueryValueExA(key, "SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

// Deletes a key with its sub-keys, depth first and the last sub-key first.
// A link is neither followed nor deleted. True when the key is gone.
bool DeleteKeyTree(HKEY parent, const std::string& path) {
    HKEY raw = nullptr;
    const LONG opened =
        ::RegOpenKeyExA(parent, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_WRITE | DELETE, &raw);
    if (Missing(opened)) return true;
    if (opened != ERROR_SUCCESS) return false;
    UniqueHKey key(raw);
    if (IsLink(key.get())) return false;
    bool allGone = true;
    DWORD count = 0;
    if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD i = count; i-- > 0;) {
        char name[256];
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            allGone = false;
            continue;
        }
        allGone = DeleteKeyTree(key.get(), name) && allGone;
    }
    key.reset();
    const LONG deleted = ::RegDeleteKeyA(parent, path.c_str());
    return allGone && (deleted == ERROR_SUCCESS || Missing(deleted));
}

bool DeleteRegistryEntry(const UninstallEntry& e) {
    const HKEY root = HKEY(ULONG_PTR(e.rootKey));
    if (e.valueName.empty()) return DeleteKeyTree(root, e.path);
    HKEY raw = nullptr;
    const LONG opened = ::RegOpenKeyExA(root, e.path.c_str(), 0, KEY_SET_VALUE, &raw);
    if (Missing(opened)) return true;
    if (opened != ERROR_SUCCESS) return false;
    UniqueHKey key(raw);
    const LONG deleted = ::RegDeleteValueA(key.get(), e.valueName.c_str());
    return deleted == ERROR_SUCCESS || Missing(deleted);
}

// Carries out one entry; false when what it names is still there.
bool CarryOut(const UninstallEntry& e) {
    switch (e.action) {
    case UninstallAction::RemoveEmptyFolder:
        // Only an empty folder goes; one that still holds something stays by design.
        ::RemoveDirectoryA(e.path.c_str());
        return true;
    case UninstallAction::DeleteFile:
        return ::DeleteFileA(e.path.c_str()) || ::GetFileAttributesA(e.path.c_str()) == INVALID_FILE_ATTRIBUTES;
    case UninstallAction::ClearIniKey:
        // Writing would create a missing file: there is nothing to clear.
        if (::GetFileAttributesA(e.path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        return ::WritePrivateProfileStringA(e.section.c_str(), e.key.c_str(), "", e.path.c_str()) != FALSE;
    case UninstallAction::DeleteRegistry:
        return DeleteRegistryEntry(e);
    }
    return true;
}

// The hidden batch file beside the program that deletes it once it has ended.
std::string WriteSelfDeletingBatch(const std::string& executablePath) {
    const std::string folder = FolderOf(executablePath);
    char unique[MAX_PATH] = {};
    if (::GetTempFileNameA(folder.c_str(), "TSS", 0, unique) == 0)
        throw Error("Cannot create a temporary file in " + folder);
    ::DeleteFileA(unique);
    std::string batchPath = unique;
    const size_t dot = batchPath.find_last_of('.');
    if (dot != std::string::npos && dot > batchPath.find_last_of('\\')) batchPath.resize(dot);
    batchPath += ".bat";
    const std::string text = SelfDeletingBatch(executablePath, batchPath);
    OutputFile batch(batchPath);
    batch.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    batch.Close();
    return batchPath;
}

void Uninstall(const CommandLine& commandLine, T3RegIniFile& texts, const std::string& section) {
    auto text = [&](const UninstallText& t) { return texts.ReadString(section, t.name, t.defaultText); };
    const std::vector<std::string>& params = commandLine.params;

    const int answer = ShowMessageDialog(text(kConfirmationInfo), text(kConfirmationTitle), MB_YESNO,
                                         {{IDYES, text(kConfirmationYes)}, {IDNO, text(kConfirmationNo)}});
    if (answer != IDYES) return;

    if (commandLine.IsDeleteExe()) {
        for (size_t i : {3u, 4u}) {
            uintptr_t handle = 0;
            if (i < params.size() && ParseHandle(params[i], handle)) ::CloseHandle(HANDLE(handle));
        }
        return;
    }

    const std::vector<uint8_t> bytes = ReadWholeFile(params.size() > 1 ? params[1] : std::string());
    std::vector<std::string> unremoved;
    for (const UninstallEntry& entry : ParseUninstallList({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        if (!CarryOut(entry)) unremoved.push_back(entry.line);

    const std::string executablePath = CurrentExecutablePath();
    const std::string batchPath = WriteSelfDeletingBatch(executablePath);
    // On NT the program's folder follows at the next restart, if it is empty by then.
    if ((::GetVersion() & 0x80000000u) == 0)
        ::MoveFileExA(FolderOf(executablePath).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);

    if (!unremoved.empty())
        ::MessageBoxA(nullptr, UnremovedReport(unremoved).c_str(), text(kSuccessTitle).c_str(),
                      MB_OK | MB_ICONWARNING | MB_TASKMODAL);
    ShowMessageDialog(text(kSuccessInfo), text(kSuccessTitle), MB_OK, {{IDOK, text(kSuccessOK)}});
    // Quoted: a path with blanks must not start another program.
    ::WinExec(("\"" + batchPath + "\"").c_str(), SW_HIDE);
}

} // namespace

void RunUninstallMode(const CommandLine& commandLine) {
    try {
        T3RegIniFile texts(kUninstallTextsKey);
        Uninstall(commandLine, texts, UninstallTextsSection(FileNameOf(CurrentExecutablePath())));
    } catch (const Error& e) {
        ShowExceptionBox(e.what());
    }
}

} // namespace ax
