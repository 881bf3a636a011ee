/*
 * Ties the main window to the desktop. Monitors are enumerated through the system and passed to
 * the pure decisions in the monitor table. Entering full screen saves the window's style, bounds
 * and maximized state in members, switches the display mode, and lays the movie out over the
 * monitor; leaving gives all of it back. The tray icon's presence, the click-or-double-click state
 * and the dialogs already centred live in members. OnMessage routes the form's messages to these
 * handlers and returns false for anything the caller should still process. The context holds
 * references and callbacks shared with the form.
 */
#include "windowstate/window_states.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/com_ptr.h"
#include "base/file_system.h"
#include "registry/registry3.h"
#include "settings/registry_switch_store.h"

namespace ax {
namespace {

constexpr UINT_PTR kTrayMenuTimer = 1232;
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Each monitor the system reports is appended in enumeration order, which is the order that
// indices counted from 1 refer to. A monitor whose info cannot be read is skipped, and returning
// TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoA(monitor, &info)) {
        const RECT& s = info.rcMonitor;
        const RECT& w = info.rcWork;
        reinterpret_cast<std::vector<MonitorEntry>*>(data)->push_back(
            {{s.left, s.top, s.right, s.bottom}, {w.left, w.top, w.right, w.bottom}});
    }
    return TRUE;
}

// Every top-level window of the thread is collected; TRUE continues the enumeration.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::string ExeFileName() {
    const std::string exe = CurrentExecutablePath();
    // The same npos + 1 wrap gives the whole path when it has no separator.
    return exe.substr(exe.find_last_of("\\/") + 1);
}

} // namespace

int SelectStartMonitor(const ProjectSettings& settings, std::optional<int> commandLineChoice, HWND owner,
                       Rect& monitorRect, Rect& workAreaRect) {
    // The fallback is the primary screen: its origin is 0,0 with the metrics' size, and the
    // system's work area.
    const auto primary = [&] {
        monitorRect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        RECT work{};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        workAreaRect = {work.left, work.top, work.right, work.bottom};
    };
    // A command-line choice wins outright, and its index is returned whether or not it selected a
    // monitor.
    if (commandLineChoice) {
        if (!SelectMonitorInto(*commandLineChoice, owner, monitorRect, workAreaRect)) primary();
        return *commandLineChoice;
    }
    // A monitor mode of 1 means all monitors spanned (index 0). Otherwise a first-monitor flag of
    // 1 chooses monitor 1, else the stored monitor number.
    const int index = settings.MonitorMode() == 1 ? 0 : settings.UseFirstMonitor() == 1 ? 1 : settings.MonitorNumber();
    if (!SelectMonitorInto(index, owner, monitorRect, workAreaRect)) primary();
    return index;
}

// The icon is removed so the shell keeps no icon for a window that is gone. The hidden owner is
// destroyed only if ShowTaskbarButton created it.
WindowStates::~WindowStates() {
    RemoveTrayIcon();
    if (taskbarOwner_) ::DestroyWindow(taskbarOwner_);
}

std::vector<MonitorEntry> EnumerateMonitors() {
    std::vector<MonitorEntry> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool SelectMonitorInto(int index, HWND owner, Rect& monitorRect, Rect& workAreaRect) {
    std::string missing;
    const std::optional<MonitorChoice> choice = SelectMonitor(EnumerateMonitors(), index, &missing);
    // Only an index beyond the monitors fills `missing`. A negative index or an empty monitor list
    // returns false without a message.
    if (!missing.empty()) ::MessageBoxA(owner, missing.c_str(), "", MB_OK);
    if (!choice) return false;
    monitorRect = choice->monitorRect;
    workAreaRect = choice->workAreaRect;
    return true;
}

void WindowStates::SetFullScreen(bool on) {
    if (c_.settings.FullScreen()) on = true; // a full-screen project stays so
    // Repeated requests for the state already in place do nothing, so the saved bounds are not
    // overwritten by full-screen ones.
    if (on == fullScreen_) return;
    fullScreen_ = on;
    c_.flash.UIDeactivate();
    // DirectDraw refusing the switch is reported once full screen is in place
    // at the desktop's own mode.
    std::exception_ptr displayModeError;
    if (on) {
        ::GetWindowRect(c_.window, &savedBounds_);
        savedStyle_ = ::GetWindowLongA(c_.window, GWL_STYLE);
        savedMaximized_ = ::IsZoomed(c_.window) != FALSE;
        ::SetWindowLongA(c_.window, GWL_STYLE, (savedStyle_ & ~(WS_CAPTION | WS_THICKFRAME)) | WS_VISIBLE);
        try {
            if (DisplayModes) DisplayModes->SwitchDisplayMode();
        } catch (const Error&) {
            displayModeError = std::current_exception();
        }
        // The monitor is chosen again after the switch, because the monitors' rectangles can
        // change with the display mode.
        SelectMonitorInto(MonitorIndex, c_.window, c_.monitorRect, c_.workAreaRect);
        const Rect m = DisplayModes && DisplayModes->DisplayModeSwitched() ? DisplayModes->SwitchedScreen()
                                                                           : c_.monitorRect;
        ::SetWindowPos(c_.window, nullptr, m.left, m.top, m.Width(), m.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        // Layout runs at the new size between the two placements, and the window is then placed
        // again at the same rectangle without a frame change.
        c_.layout(m.Width(), m.Height());
        ::SetWindowPos(c_.window, nullptr, m.left, m.top, m.Width(), m.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // The desktop's mode returns before the saved bounds are applied, since those bounds were
        // taken in that mode.
        if (DisplayModes) DisplayModes->RestoreDisplay();
        ::SetWindowLongA(c_.window, GWL_STYLE, savedStyle_);
        const RECT& b = savedBounds_;
        ::SetWindowPos(c_.window, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ::ShowWindow(c_.window, savedMaximized_ ? SW_MAXIMIZE : SW_SHOWNOACTIVATE);
        ::SendMessageA(c_.window, WM_SIZE, savedMaximized_ ? SIZE_MAXIMIZED : SIZE_RESTORED, 0);
        // The client size after restoring, not the saved window bounds, is what layout gets,
        // because the frame and caption are back.
        RECT client{};
        ::GetClientRect(c_.window, &client);
        c_.layout(client.right, client.bottom);
    }
    c_.flash.UIDeactivate();
    c_.flash.FrameWindowActivate(true);
    // Rethrown only after the window, layout and movie activation are complete, so a refused mode
    // switch still leaves a consistent full-screen window.
    if (displayModeError) std::rethrow_exception(displayModeError);
}

void WindowStates::SetStayOnTop(bool on) {
    // The current style is read rather than a member, so a change made elsewhere is respected.
    const bool topmost = (::GetWindowLongA(c_.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (on == topmost) return;
    ::SetWindowPos(c_.window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Releasing capture ends any drag in progress before the window goes to the taskbar.
void WindowStates::Minimize() {
    ::ReleaseCapture();
    ::ShowWindow(c_.window, SW_MINIMIZE);
    // In the notification area the window lives on hidden.
    if (c_.switches.SystemTray_Icon == 1) ::ShowWindow(c_.window, SW_HIDE);
}

void WindowStates::Restore() {
    // From full screen, a restore only leaves full screen.
    if (fullScreen_) {
        SetFullScreen(false);
        return;
    }
    ::ShowWindow(c_.window, ::IsIconic(c_.window) ? SW_RESTORE : SW_SHOW);
    // A window that is not minimized (for example, maximized) gets a system restore to its normal
    // size.
    if (!::IsIconic(c_.window)) ::SendMessageA(c_.window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ::ShowWindow(c_.window, SW_SHOW);
    ::SetForegroundWindow(c_.window);
    // The pending request is posted, not handled here, so full screen starts after this restore
    // has been processed.
    if (c_.settings.FullScreenPending() == 1) {
        c_.settings.SetFullScreenPending(0);
        ::PostMessageA(c_.window, kFullScreenRequest, 1, 0);
    }
}

void WindowStates::MaximizeOrRestore() {
    ::ReleaseCapture();
    if (fullScreen_) {
        SetFullScreen(false);
        return;
    }
    const bool maximized = ::IsZoomed(c_.window) != FALSE;
    const ProjectSettings& s = c_.settings;
    // A docked window is never maximized, but a maximized one may still be restored.
    if (!maximized && (s.DockTop() || s.DockLeft() || s.DockBottom() || s.DockRight())) return;
    const WPARAM command = maximized ? SC_RESTORE : SC_MAXIMIZE;
    ::PostMessageA(c_.window, WM_SYSCOMMAND, command, 0);
    ::PostMessageA(c_.window, WM_USER + 101, command, 0);
}

void WindowStates::ToggleAlwaysOnTop() {
    // Toggles between 0 and 1.
    c_.switches.AlwaysOnTop = 1 - c_.switches.AlwaysOnTop;
    c_.saveAndReloadSwitches();
    ::SetWindowPos(c_.window, c_.switches.AlwaysOnTop == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE);
}

void WindowStates::ToggleWindowsStartup() {
    c_.switches.WindowsStartup = 1 - c_.switches.WindowsStartup;
    c_.saveAndReloadSwitches();
    RunAtStartup(c_.switches.WindowsStartup == 1);
}

// The entry's name and data come from the running executable's path, so writing and deleting
// address the same value.
void WindowStates::RunAtStartup(bool on) {
    const StartupEntry entry = StartupEntryFor(CurrentExecutablePath());
    T3Registry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    try {
        // If the Run key cannot be opened, nothing is written or deleted.
        if (!registry.OpenKey(kRunKey, on)) return;
        if (on)
            registry.WriteString(entry.name, entry.data);
        else
            ::RegDeleteValueA(registry.CurrentKey(), entry.name.c_str());
    } catch (const std::exception&) {
        // Registry failures are silent.
    }
}

void WindowStates::DesktopShortcut(bool on) {
    char desktop[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return;
    const std::string name = NameBeforeExe(ExeFileName());
    const std::string path = std::string(desktop) + "\\" + name + ".lnk";
    // When a shortcut already exists it is left as it is; it is only deleted when `on` is false.
    const bool exists = ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!on) {
        if (exists) ::DeleteFileA(path.c_str());
        return;
    }
    if (exists) return;
    ::CoInitialize(nullptr);
    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(link.put()))))
        return;
    link->SetPath(CurrentExecutablePath().c_str());
    link->SetDescription(name.c_str());
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put())))) return;
    std::wstring widePath(path.begin(), path.end());
    // The first call gets the wide length, terminator included, for the path converted through the
    // ANSI code page; the second call fills it.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    widePath.assign(size_t(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath.data(), size);
    file->Save(widePath.c_str(), FALSE);
}

void WindowStates::ShowTaskbarButton(bool show) {
    // The hidden owner is created lazily, only when the button is first hidden. A window with an
    // owner gets no taskbar button.
    if (!show && !taskbarOwner_)
        taskbarOwner_ = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          ::GetModuleHandleA(nullptr), nullptr);
    const HWND owner = show ? nullptr : taskbarOwner_;
    // Nothing is done when the owner already matches, which avoids a needless hide and show that
    // would flicker.
    if (HWND(::GetWindowLongPtrA(c_.window, GWLP_HWNDPARENT)) == owner) return;
    // The taskbar looks at a window again when it is shown.
    const bool visible = ::IsWindowVisible(c_.window) != FALSE;
    if (visible) ::ShowWindow(c_.window, SW_HIDE);
    ::SetWindowLongPtrA(c_.window, GWLP_HWNDPARENT, LONG_PTR(owner));
    if (visible) ::ShowWindow(c_.window, SW_SHOWNA);
}

HWND WindowStates::MouseTarget() const {
    // A windowless movie has no window of its own, so its mouse messages go through the main
    // window.
    const HWND own = c_.flash.WindowlessObject() ? nullptr : c_.flash.Window();
    return own ? own : c_.window;
}

void WindowStates::TrackFullScreenCursor(int32_t lastMouseX, int32_t lastMouseY) {
    if (!fullScreen_) return;
    POINT cursor{};
    // Nothing is sent while the cursor stays where the last tick saw it.
    if (!::GetCursorPos(&cursor) || (cursor.x == lastTrackedCursor_.x && cursor.y == lastTrackedCursor_.y)) return;
    lastTrackedCursor_ = cursor;
    char className[16] = {};
    ::GetClassNameA(::WindowFromPoint(cursor), className, sizeof className);
    // "#32768" is the system's menu window class.
    if (std::strcmp(className, "#32768") == 0) return; // over a menu
    const HWND target = MouseTarget();
    ::ScreenToClient(target, &cursor);
    // The uint16_t casts keep negative client coordinates as their 16-bit two's-complement form in
    // the LPARAM.
    if (cursor.x != lastMouseX || cursor.y != lastMouseY)
        ::SendMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(uint16_t(cursor.x), uint16_t(cursor.y)));
}

POINT WindowStates::FullScreenMouseShift() const {
    // Zero unless the window is in full screen and not opaque. Example: monitor left 1920 and
    // window left 1900 give x = -20.
    if (!fullScreen_ || c_.settings.OpaqueWindow()) return {};
    RECT bounds{};
    ::GetWindowRect(c_.window, &bounds);
    return {bounds.left - c_.monitorRect.left, bounds.top - c_.monitorRect.top};
}

void WindowStates::CentreMessageDialogs() {
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    // The scan only runs when the count of thread windows has changed since the last call.
    if (int(windows.size()) == lastWindowCount_) return;
    lastWindowCount_ = int(windows.size());
    // Dialogs that are gone are forgotten; each one is moved once.
    std::erase_if(centredDialogs_,
                  [&](HWND d) { return std::find(windows.begin(), windows.end(), d) == windows.end(); });
    for (HWND window : windows) {
        char className[16] = {};
        ::GetClassNameA(window, className, sizeof className);
        // "#32770" is the system's dialog class. Dialogs that are hidden or already moved are
        // skipped, so a dialog the user moves is not pulled back.
        if (std::strcmp(className, "#32770") != 0 || !::IsWindowVisible(window) ||
            std::find(centredDialogs_.begin(), centredDialogs_.end(), window) != centredDialogs_.end())
            continue;
        centredDialogs_.push_back(window);
        RECT r{};
        ::GetWindowRect(window, &r);
        // Centred on the monitor in use. Example: monitor {0,0,1920,1080} and a 400x200 dialog
        // give the position (760, 440).
        const Rect& m = c_.monitorRect;
        ::SetWindowPos(window, nullptr, (m.left + m.right) / 2 - (r.right - r.left) / 2,
                       (m.top + m.bottom) / 2 - (r.bottom - r.top) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void WindowStates::RefocusMovie() {
    // During destruction the movie is not asked to change activation.
    if (c_.destroying && c_.destroying()) return;
    c_.flash.UIDeactivate();
    // A windowless movie gets WM_ACTIVATE directly, because it has no window of its own to receive
    // it.
    if (IOleInPlaceObjectWindowless* movie = c_.flash.WindowlessObject()) {
        LRESULT ignored = 0;
        movie->OnWindowMessage(WM_ACTIVATE, 0, 0, &ignored);
    }
    ::SetFocus(c_.window);
    c_.flash.UIActivate();
    c_.flash.DocWindowActivate(false);
}

void WindowStates::OnGetMinMaxInfo(MINMAXINFO& info) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    std::optional<MonitorEntry> entry;
    // With no monitor info, `entry` stays empty and the placement falls back to the work area in
    // use.
    if (::GetMonitorInfoA(::MonitorFromWindow(c_.window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& s = monitor.rcMonitor;
        const RECT& w = monitor.rcWork;
        entry = MonitorEntry{{s.left, s.top, s.right, s.bottom}, {w.left, w.top, w.right, w.bottom}};
    }
    const MaximizedPlacement placement =
        MaximizedPlacementFor(entry, c_.settings.MonitorMode(), c_.workAreaRect, maximizingNow_);
    // SetWindowPos with no parent takes screen coordinates, so the window's top-left goes to 0,0
    // without a size change.
    if (placement.moveToOrigin)
        ::SetWindowPos(c_.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    info.ptMaxPosition = {placement.position.x, placement.position.y};
    info.ptMaxSize = {placement.size.cx, placement.size.cy};
}

LRESULT WindowStates::OnSysMaximize(WPARAM wParam, LPARAM lParam) {
    if (::IsZoomed(c_.window)) return 0; // already maximized
    // The flag is true only while DefWindowProc maximizes, during which WM_GETMINMAXINFO arrives
    // and OnGetMinMaxInfo reads it.
    maximizingNow_ = true;
    const LRESULT result = ::DefWindowProcA(c_.window, WM_SYSCOMMAND, wParam, lParam);
    maximizingNow_ = false;
    if (::IsZoomed(c_.window)) ::PostMessageA(c_.window, WM_USER + 126, 0, 0);
    return result;
}

void WindowStates::FillTrayData(NOTIFYICONDATAA& data) const {
    // Clearing every field keeps stale flags from reaching the shell. The window and ID are what
    // identify the icon.
    data = {};
    data.cbSize = sizeof data;
    data.hWnd = c_.window;
    data.uID = kTrayIconId;
}

void WindowStates::MoveToTray() {
    NOTIFYICONDATAA data;
    FillTrayData(data);
    // An icon already shown is deleted first, so the add below does not fail on a duplicate.
    if (trayShown_) ::Shell_NotifyIconA(NIM_DELETE, &data);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = HICON(::GetClassLongPtrA(c_.window, GCLP_HICON));
    // The icon falls back from the window class's icon, to the module's "MAINICON" resource, to
    // the stock application icon.
    if (!data.hIcon) data.hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON");
    if (!data.hIcon) data.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
    // Truncated to one less than the field so the terminator that memcpy copies still fits.
    const std::string tip = NameBeforeExe(ExeFileName()).substr(0, sizeof data.szTip - 1);
    std::memcpy(data.szTip, tip.c_str(), tip.size() + 1);
    trayShown_ = ::Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

void WindowStates::RemoveTrayIcon() {
    if (!trayShown_) return;
    NOTIFYICONDATAA data;
    FillTrayData(data);
    ::Shell_NotifyIconA(NIM_DELETE, &data);
    trayShown_ = false;
}

void WindowStates::OnTrayCallback(LPARAM mouseMessage) {
    // A project setting decides which button's release opens the menu.
    const bool menuClick =
        c_.settings.TrayMenuOnLeftClick() ? mouseMessage == WM_LBUTTONUP : mouseMessage == WM_RBUTTONUP;
    if (menuClick) {
        // A release that ends a double click opens nothing.
        if (trayDoubleClicked_)
            trayDoubleClicked_ = false;
        else
            ::SetTimer(c_.window, kTrayMenuTimer, ::GetDoubleClickTime() / 2, nullptr);
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        trayDoubleClicked_ = true;
        ::KillTimer(c_.window, kTrayMenuTimer);
        if (::IsWindowVisible(c_.window)) {
            ::SetWindowPos(c_.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            if (c_.switches.AlwaysOnTop != 1)
                ::SetWindowPos(c_.window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        } else {
            Restore();
        }
    }
}

void WindowStates::OnTrayTimer() {
    ::KillTimer(c_.window, kTrayMenuTimer);
    if (c_.showTrayMenu) c_.showTrayMenu();
}

void WindowStates::ShowBalloon(const std::string& text, const std::string& title, uint32_t infoFlags) {
    // NIM_MODIFY needs an icon that is already there.
    if (!trayShown_) return;
    NOTIFYICONDATAA data;
    FillTrayData(data);
    data.uFlags = NIF_INFO;
    const std::string t = text.substr(0, sizeof data.szInfo - 1), h = title.substr(0, sizeof data.szInfoTitle - 1);
    std::memcpy(data.szInfo, t.c_str(), t.size() + 1);
    std::memcpy(data.szInfoTitle, h.c_str(), h.size() + 1);
    data.dwInfoFlags = infoFlags;
    ::Shell_NotifyIconA(NIM_MODIFY, &data);
}

bool WindowStates::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case kTrayCallback:
        OnTrayCallback(lParam);
        return true;
    case kFullScreenRequest:
        SetFullScreen(wParam == 1);
        return true;
    case kRefocusMovie:
        RefocusMovie();
        return true;
    case WM_GETMINMAXINFO:
        // Handled only while the skin's frame is active. The default fills the structure first,
        // and OnGetMinMaxInfo then overrides the maximized position and size.
        if (!c_.frameActive || !c_.frameActive()) return false;
        result = ::DefWindowProcA(c_.window, message, wParam, lParam);
        OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return true;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) != SC_MAXIMIZE) return false;
        result = OnSysMaximize(wParam, lParam);
        return true;
    case WM_MOVE:
        // The movie sees the pointer where the moved window now has it.
        if (fullScreen_ && !(c_.menuUp && c_.menuUp()) && !::GetCapture()) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(c_.window, &cursor);
            ::PostMessageA(c_.window, WM_MOUSEMOVE, 0, MAKELPARAM(uint16_t(cursor.x), uint16_t(cursor.y)));
        }
        return false;
    case kRestoreToFront:
        ::ShowWindow(c_.window, SW_RESTORE);
        ::SetForegroundWindow(c_.window);
        return true;
    case WM_TIMER:
        if (wParam != kTrayMenuTimer) return false;
        OnTrayTimer();
        return true;
    case WM_COMMAND:
        // Only menu and accelerator commands, whose lParam is 0, are handled here; control
        // notifications pass through.
        if (lParam != 0) return false;
        switch (wParam) {
        case 135:
            ToggleAlwaysOnTop();
            return true;
        case 137:
            ToggleWindowsStartup();
            return true;
        case 140:
            Restore();
            return true;
        case 142:
            Minimize();
            return true;
        case 144:
            MaximizeOrRestore();
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace ax
