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

#include "devices/display_mode_switch.h"
#include "flashhost/flash_control.h"
#include "payload/settings_record.h"
#include "settings/user_switches.h"
#include "window/message_router.h"
#include "windowstate/monitor_table.h"

namespace ax {

inline constexpr UINT kTrayCallback = WM_USER + 30;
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
    // The form is being destroyed: activation asks nothing of the movie.
    std::function<bool()> destroying;
    // A context menu is up.
    std::function<bool()> menuUp;
    // The skin's frame is drawn around the movie; never when unset.
    std::function<bool()> frameActive;
};

class WindowStates {
public:
    explicit WindowStates(WindowStatesContext context) : c_(std::move(context)) {}
    ~WindowStates();
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;

    int MonitorIndex = -1;
    // The display mode full screen switches to; none until the form gives it.
    DisplayModeSwitch* DisplayModes = nullptr;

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

    // The taskbar button: a hidden owner takes the window off the taskbar.
    void ShowTaskbarButton(bool show);

    // Each timer tick in full screen: a cursor that moved reaches the movie
    // as a mouse move, even when the system sends none.
    void TrackFullScreenCursor(int32_t lastMouseX, int32_t lastMouseY);
    // What a frameless window moved off its full-screen rectangle adds to
    // the movie's mouse points.
    POINT FullScreenMouseShift() const;

    // Message boxes of this thread shown since the last look go to the
    // middle of the monitor in use, once each.
    void CentreMessageDialogs();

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
    void RefocusMovie();
    void OnGetMinMaxInfo(MINMAXINFO& info);
    LRESULT OnSysMaximize(WPARAM wParam, LPARAM lParam);
    HWND MouseTarget() const;

    WindowStatesContext c_;
    bool fullScreen_ = false;
    RECT savedBounds_{};
    LONG savedStyle_ = 0;
    bool savedMaximized_ = false;
    bool trayShown_ = false;
    bool trayDoubleClicked_ = false;
    bool maximizingNow_ = false;
    POINT lastTrackedCursor_{};
    HWND taskbarOwner_ = nullptr;
    int lastWindowCount_ = 0;
    std::vector<HWND> centredDialogs_;
};

} // namespace ax
