#pragma once
// The main window's relation to the desktop: its monitor, full screen,
// minimize, restore and maximize, the notification-area icon, always on top,
// the run-at-start-up entry and the desktop shortcut.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flashhost/flash_control.h"
#include "payload/settings_record.h"
#include "settings/user_switches.h"
#include "windowstate/monitor_table.h"

namespace ax {

inline constexpr UINT kTrayCallback = WM_USER + 30;
inline constexpr UINT kRefocusMovie = WM_USER + 118;
inline constexpr UINT kFullScreenRequest = WM_USER + 120;
inline constexpr UINT kRestoreToFront = WM_USER + 123;
inline constexpr UINT kTrayIconId = 100;

// The monitors in the order the system enumerates them.
std::vector<MonitorEntry> EnumerateMonitors();
// Selects a monitor for the create step; false when `index` selects nothing
// (a missing monitor is reported to the user).
bool SelectMonitorInto(int index, HWND owner, Rect& monitorRect, Rect& workAreaRect);
// The create step's choice: the command line's "/m:" first, else the
// project's; the primary screen when nothing can be selected. Returns the
// monitor index in use.
int SelectStartMonitor(const ProjectSettings& settings, std::optional<int> commandLineChoice, HWND owner,
                       Rect& monitorRect, Rect& workAreaRect);

struct WindowStatesContext {
    HWND window;
    TShockwaveFlash& flash;
    ProjectSettings& settings;
    UserSwitches& switches;
    Rect& monitorRect;
    Rect& workAreaRect;
    // The movie laid out in the client area, and the frame buffer rebuilt.
    std::function<void(int32_t width, int32_t height)> layout;
    // The switches saved after a menu command changed one, then read again.
    std::function<void()> saveAndReloadSwitches;
    std::function<void()> showTrayMenu;
    // The window was shown and is not closing: losing activation may close it.
    std::function<bool()> mayCloseOnDeactivate;
};

class WindowStates {
public:
    explicit WindowStates(WindowStatesContext context) : c_(std::move(context)) {}
    ~WindowStates();
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;

    int MonitorIndex = -1;

    bool FullScreenState() const { return fullScreen_; }
    void SetFullScreen(bool on);
    void SetStayOnTop(bool on);

    void Minimize();
    void Restore();
    void MaximizeOrRestore();
    void ToggleAlwaysOnTop();
    void ToggleWindowsStartup();
    void RunAtStartup(bool on);
    void DesktopShortcut(bool on);

    void MoveToTray();
    void RemoveTrayIcon();
    bool TrayIconShown() const { return trayShown_; }
    void OnTrayCallback(LPARAM mouseMessage);
    void OnTrayTimer();
    void ShowBalloon(const std::string& text, const std::string& title, uint32_t infoFlags);

    // Window messages of this part; true when handled, with `result`.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void FillTrayData(NOTIFYICONDATAA& data) const;

    WindowStatesContext c_;
    bool fullScreen_ = false;
    RECT savedBounds_{};
    LONG savedStyle_ = 0;
    bool savedMaximized_ = false;
    bool trayShown_ = false;
    bool trayDoubleClicked_ = false;
};

} // namespace ax
