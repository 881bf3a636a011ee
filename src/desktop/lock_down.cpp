/*
 * Starts and stops the lock-down around a loaded hook library. StartLockDown runs in a fixed
 * order: on Windows 9x it sets the screen-saver-running flag, then maps and clears the shared
 * block and loads the library when the settings need one, then registers hotkeys and installs
 * hooks. Only after that does it write the hook handles and the runtime's fields into the block.
 * StopLockDown undoes these steps in roughly the reverse order. OnHotKey passes only the
 * PrintScreen combinations on to the movie; every other registered combination is simply absorbed.
 */
#include "desktop/lock_down.h"

#include <vector>

#include "base/file_system.h"
#include "base/system_text.h"
#include "desktop/lock_down_area.h"
#include "payload/payload_files_win32.h"
#include "payload/runtime_folder.h"

namespace ax {
namespace {

struct HotKey {
    int id;
    UINT modifiers;
    UINT key;
};
// The ids -2 and -1 are the ones OnHotKey checks for, together with 2, when it forwards
// PrintScreen.
constexpr HotKey kPrintScreenKeys[] = {{-2, 0, VK_SNAPSHOT}, {-1, MOD_ALT, VK_SNAPSHOT}};
constexpr HotKey kTaskSwitchKey = {1, MOD_ALT, VK_TAB};
constexpr HotKey kSystemKeys[] = {{2, MOD_ALT | MOD_SHIFT, VK_SNAPSHOT},
                                  {3, MOD_ALT | MOD_SHIFT, VK_NUMLOCK},
                                  {4, MOD_CONTROL | MOD_ALT, 'T'},
                                  {5, MOD_WIN, 'U'}};

// Time for the library's hooks in other processes to see the cleared window.
constexpr DWORD kReleaseGraceMs = 111;
// Bit 29 of a key message's lParam is its context code, which is set when Alt is held.
constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kKeyUpBits = LPARAM(0xC0000000u); // previous state down, transition up

// Both tables are indexed by the Hook enum: low-level keyboard, keyboard, CBT, message.
constexpr const char* kProcNames[] = {"LLKProc", "KProc", "CProc", "GProc"};
constexpr int kHookTypes[] = {WH_KEYBOARD_LL, WH_KEYBOARD, WH_CBT, WH_GETMESSAGE};

// Either setting calls for the keyboard hooks and the system-key hotkeys.
bool LocksKeys(const ProjectSettings& s) { return s.LockSystemKeys() != 0 || s.DisableTaskSwitch() != 0; }

// The hotkeys the settings ask for.
std::vector<HotKey> HotKeysFor(const ProjectSettings& s) {
    std::vector<HotKey> keys;
    if (s.CapturePrintScreen() != 0) keys.insert(keys.end(), std::begin(kPrintScreenKeys), std::end(kPrintScreenKeys));
    if (s.DisableTaskSwitch() != 0) keys.push_back(kTaskSwitchKey);
    if (LocksKeys(s)) keys.insert(keys.end(), std::begin(kSystemKeys), std::end(kSystemKeys));
    return keys;
}

// Keeps only the low 32 bits, because the shared block stores handles as 32-bit fields.
uint32_t HandleValue(const void* handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle)); }

} // namespace

// Disabling task switching alone needs no library. In that case StartLockDown skips mapping and
// loading, no proc is resolved, so no hook is installed, and only the hotkeys are registered.
bool LockDown::LibraryNeeded() const { return settings_.LockSystemKeys() != 0 || settings_.BlockScreenSaver() != 0; }

void LockDown::StartLockDown(HWND mainWindow, const std::string& hookLibraryPath, const std::string& instanceSuffix,
                             bool win9x) {
    window_ = mainWindow;
    win9x_ = win9x;
    HookLibraryPath = hookLibraryPath;
    // Without a library path nothing is started, and StopLockDown returns early too because the
    // path stays empty.
    if (HookLibraryPath.empty()) return;
    // Windows 9x has no low-level hook; a running screen saver makes it hold
    // back Ctrl+Alt+Del, Alt+Tab and Ctrl+Esc.
    if (win9x_ && settings_.DisableTaskSwitch() != 0)
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &SavedScreenSaverFlag, 0);
    // If mapping or loading fails, no hotkeys or hooks are set up. The path stays set, so
    // StopLockDown still frees whatever did get made.
    if (LibraryNeeded() && !(MapArea(instanceSuffix) && LoadLibraryAndProcs())) return;
    RegisterHotKeys();
    InstallHooks();
    // The block is filled only when it was mapped, after the hooks exist so their handles can be
    // stored in it.
    if (!view_) return;
    LockDownAreaValues v;
    v.lowLevelKeyboardHook = HandleValue(hooks_[LowLevelKeyboard].get());
    v.keyboardHook = HandleValue(hooks_[Keyboard].get());
    v.cbtHook = HandleValue(hooks_[Cbt].get());
    v.messageHook = HandleValue(hooks_[Message].get());
    v.mainWindow = HandleValue(window_);
    v.lockSystemKeys = settings_.LockSystemKeys() != 0;
    v.blockScreenSaver = settings_.BlockScreenSaver() != 0;
    v.disableTaskSwitch = settings_.DisableTaskSwitch() != 0;
    v.uiThread = ::GetCurrentThreadId();
    v.processId = ::GetCurrentProcessId();
    WriteLockDownArea({static_cast<uint8_t*>(view_.get()), kLockDownMappedSize}, v);
}

bool LockDown::MapArea(const std::string& instanceSuffix) {
    // Creates or opens the named block, at kLockDownAreaSize bytes, but maps only its first
    // kLockDownMappedSize bytes.
    mapping_.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLockDownAreaSize,
                                        LockDownAreaName(instanceSuffix).c_str()));
    if (!mapping_) return false;
    view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, kLockDownMappedSize));
    if (!view_) return false;
    ClearLockDownArea({static_cast<uint8_t*>(view_.get()), kLockDownMappedSize});
    return true;
}

bool LockDown::LoadLibraryAndProcs() {
    library_.reset(::LoadLibraryA(HookLibraryPath.c_str()));
    if (!library_) {
        const DWORD error = ::GetLastError();
        // The message adds " exists but have" only when the file is present, so it separates a
        // missing file from one that would not load.
        const std::string text = std::string(kHookLibraryFileName) +
                                 (PathExists(HookLibraryPath) ? " exists but have" : "") +
                                 " not loaded: " + SystemErrorText(error);
        ::MessageBoxA(window_, text.c_str(), CurrentExecutablePath().c_str(), MB_OK);
        return false;
    }
    // Without key locking, only the CBT and message procs are looked up. Any export that cannot be
    // found makes the whole load fail.
    const int first = LocksKeys(settings_) ? LowLevelKeyboard : Cbt;
    for (int hook = first; hook < HookCount; ++hook) {
        procs_[hook] = ProcAddress<HOOKPROC>(library_.get(), kProcNames[hook]);
        if (!procs_[hook]) return false;
    }
    return true;
}

void LockDown::RegisterHotKeys() {
    for (const HotKey& k : HotKeysFor(settings_)) ::RegisterHotKey(window_, k.id, k.modifiers, k.key);
}

void LockDown::InstallHooks() {
    // A hook is installed only where its proc was resolved, with thread id 0, which makes it
    // global.
    auto install = [this](Hook hook) {
        if (procs_[hook]) hooks_[hook].reset(::SetWindowsHookExA(kHookTypes[hook], procs_[hook], library_.get(), 0));
    };
    if (LocksKeys(settings_)) {
        install(Keyboard);
        install(LowLevelKeyboard);
    }
    if (settings_.BlockScreenSaver() != 0) install(Message);
    // CBT is installed whenever its proc was resolved, whatever the settings.
    install(Cbt);
}

void LockDown::StopLockDown() {
    if (HookLibraryPath.empty()) return;
    if (win9x_ && settings_.DisableTaskSwitch() != 0)
        ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, SavedScreenSaverFlag, nullptr, 0);
    // Hotkeys are unregistered after the keyboard hooks go but before the low-level hook does. The
    // set of hotkeys is rebuilt from the settings as they are now.
    hooks_[Cbt].reset();
    hooks_[Message].reset();
    hooks_[Keyboard].reset();
    UnregisterHotKeys();
    hooks_[LowLevelKeyboard].reset();
    procs_ = {};
    library_.reset();
    ReleaseArea();
    DeleteLibraryFile();
    // Clearing the path turns a second StopLockDown into a no-op.
    HookLibraryPath.clear();
}

void LockDown::UnregisterHotKeys() {
    for (const HotKey& k : HotKeysFor(settings_)) ::UnregisterHotKey(window_, k.id);
}

void LockDown::ReleaseArea() {
    if (view_) {
        ReleaseLockDownArea({static_cast<uint8_t*>(view_.get()), kLockDownMappedSize});
        ::Sleep(kReleaseGraceMs);
        view_.reset();
    }
    mapping_.reset();
}

void LockDown::DeleteLibraryFile() {
    if (!PathExists(HookLibraryPath)) return;
    Win32PayloadFileSystem files;
    // Tries 4 times, 555 ms apart; if the file is still locked, it is marked for deletion at the
    // next reboot.
    if (!EraseWithRetries(files, HookLibraryPath, kHookLibraryDeleteAttempts, kHookLibraryDeleteRetryMs, true))
        ::MoveFileExA(HookLibraryPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void LockDown::OnHotKey(WPARAM id) {
    // The hotkey took the combination while Alt is still physically down.
    ::keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    const int hotKey = int(id);
    // Only PrintScreen (-2), Alt+PrintScreen (-1) and id 2 are forwarded, and only when keyboard
    // interaction is on and a callback is set.
    if (switches_.KeyboardInteraction == 0 || !(hotKey == -2 || hotKey == -1 || hotKey == 2) || !SendKeyToMovie) return;
    // For id -1 the key-down lParam is 0x20000000 and the key-up lParam is 0xE0000000.
    const LPARAM context = hotKey == -1 ? kAltContext : 0;
    SendKeyToMovie(WM_KEYDOWN, VK_SNAPSHOT, context);
    SendKeyToMovie(WM_KEYUP, VK_SNAPSHOT, context | kKeyUpBits);
}

bool LockDown::RefusesSysCommand(WPARAM command) const {
    // The low four bits of the command are the system's own.
    const WPARAM type = command & 0xFFF0;
    // A setting refuses the command only when it is exactly 1; any other non-zero value lets the
    // command through.
    return (type == SC_SCREENSAVE && settings_.BlockScreenSaver() == 1) ||
           (type == SC_TASKLIST && settings_.LockSystemKeys() == 1);
}

std::optional<std::pair<std::string, std::string>> LockDown::DdeNames() const {
    if (!view_) return std::nullopt;
    return DdeNamesIn({static_cast<const uint8_t*>(view_.get()), kLockDownMappedSize});
}

} // namespace ax
