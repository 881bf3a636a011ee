#pragma once
// The lock-down: global hooks of the packed hook library, the hotkeys that
// swallow system key combinations or hand PrintScreen to the movie, and the
// shared block the library reads.
#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "settings/user_switches.h"
#include "base/unique_handle.h"
#include "payload/settings_record.h"

namespace ax {

inline constexpr char kHookLibraryFileName[] = "axdll.dll";
inline constexpr int kHookLibraryDeleteAttempts = 4;
inline constexpr int kHookLibraryDeleteRetryMs = 555;

class LockDown {
public:
    // Reads the form's settings and switches as they are at each call.
    LockDown(const ProjectSettings& settings, const UserSwitches& switches)
        : settings_(settings), switches_(switches) {}
    ~LockDown() = default;
    LockDown(const LockDown&) = delete;
    LockDown& operator=(const LockDown&) = delete;

    // Delivers a key message to the movie as if it were typed.
    std::function<void(UINT message, WPARAM key, LPARAM lParam)> SendKeyToMovie;

    // `hookLibraryPath` is where the main pass put the library (empty without
    // one); `instanceSuffix` names the shared block after the runtime folder.
    void StartLockDown(HWND mainWindow, const std::string& hookLibraryPath, const std::string& instanceSuffix,
                       bool win9x);
    void StopLockDown();

    void OnHotKey(WPARAM id);
    // The library's two names for the "dde:" form; nothing while no area is mapped.
    std::optional<std::pair<std::string, std::string>> DdeNames() const;
    // SC_SCREENSAVE and SC_TASKLIST are refused while the project locks them.
    bool RefusesSysCommand(WPARAM command) const;

private:
    enum Hook { LowLevelKeyboard, Keyboard, Cbt, Message, HookCount };

    bool LibraryNeeded() const;
    // Maps the shared block; false when it cannot be made.
    bool MapArea(const std::string& instanceSuffix);
    bool LoadLibraryAndProcs();
    void RegisterHotKeys();
    void InstallHooks();
    void UnregisterHotKeys();
    void ReleaseArea();
    void DeleteLibraryFile();

    const ProjectSettings& settings_;
    const UserSwitches& switches_;
    HWND window_ = nullptr;
    bool win9x_ = false;
    std::string HookLibraryPath;
    UINT SavedScreenSaverFlag = 0;
    UniqueKernelHandle mapping_;
    UniqueMappedView view_;
    UniqueModule library_;
    std::array<HOOKPROC, HookCount> procs_{};
    std::array<UniqueHook, HookCount> hooks_;
};

} // namespace ax
