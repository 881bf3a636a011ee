#include "windowstate/window_states.h"

#include <shlobj.h>

#include <cstring>

#include "base/com_ptr.h"
#include "base/file_system.h"
#include "registry/registry3.h"
#include "settings/registry_switch_store.h"

namespace ax {
namespace {

constexpr UINT_PTR kTrayMenuTimer = 1232;
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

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

std::string ExeFileName() {
    const std::string exe = CurrentExecutablePath();
    return exe.substr(exe.find_last_of("\\/") + 1);
}

} // namespace

int SelectStartMonitor(const ProjectSettings& settings, std::optional<int> commandLineChoice, HWND owner,
                       Rect& monitorRect, Rect& workAreaRect) {
    const auto primary = [&] {
        monitorRect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        RECT work{};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        workAreaRect = {work.left, work.top, work.right, work.bottom};
    };
    if (commandLineChoice) {
        if (!SelectMonitorInto(*commandLineChoice, owner, monitorRect, workAreaRect)) primary();
        return *commandLineChoice;
    }
    const int index = settings.MonitorMode() == 1 ? 0 : settings.UseFirstMonitor() == 1 ? 1 : settings.MonitorNumber();
    if (!SelectMonitorInto(index, owner, monitorRect, workAreaRect)) primary();
    return index;
}

WindowStates::~WindowStates() { RemoveTrayIcon(); }

std::vector<MonitorEntry> EnumerateMonitors() {
    std::vector<MonitorEntry> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool SelectMonitorInto(int index, HWND owner, Rect& monitorRect, Rect& workAreaRect) {
    std::string missing;
    const std::optional<MonitorChoice> choice = SelectMonitor(EnumerateMonitors(), index, &missing);
    if (!missing.empty()) ::MessageBoxA(owner, missing.c_str(), "", MB_OK);
    if (!choice) return false;
    monitorRect = choice->monitorRect;
    workAreaRect = choice->workAreaRect;
    return true;
}

void WindowStates::SetFullScreen(bool on) {
    if (c_.settings.FullScreen()) on = true; // a full-screen project stays so
    if (on == fullScreen_) return;
    fullScreen_ = on;
    c_.flash.UIDeactivate();
    if (on) {
        ::GetWindowRect(c_.window, &savedBounds_);
        savedStyle_ = ::GetWindowLongA(c_.window, GWL_STYLE);
        savedMaximized_ = ::IsZoomed(c_.window) != FALSE;
        ::SetWindowLongA(c_.window, GWL_STYLE, (savedStyle_ & ~(WS_CAPTION | WS_THICKFRAME)) | WS_VISIBLE);
        SelectMonitorInto(MonitorIndex, c_.window, c_.monitorRect, c_.workAreaRect);
        const Rect& m = c_.monitorRect;
        ::SetWindowPos(c_.window, nullptr, m.left, m.top, m.Width(), m.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        c_.layout(m.Width(), m.Height());
        ::SetWindowPos(c_.window, nullptr, m.left, m.top, m.Width(), m.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        ::SetWindowLongA(c_.window, GWL_STYLE, savedStyle_);
        const RECT& b = savedBounds_;
        ::SetWindowPos(c_.window, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ::ShowWindow(c_.window, savedMaximized_ ? SW_MAXIMIZE : SW_SHOWNOACTIVATE);
        ::SendMessageA(c_.window, WM_SIZE, savedMaximized_ ? SIZE_MAXIMIZED : SIZE_RESTORED, 0);
        RECT client{};
        ::GetClientRect(c_.window, &client);
        c_.layout(client.right, client.bottom);
    }
    c_.flash.UIDeactivate();
    c_.flash.FrameWindowActivate(true);
}

void WindowStates::SetStayOnTop(bool on) {
    const bool topmost = (::GetWindowLongA(c_.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (on == topmost) return;
    ::SetWindowPos(c_.window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WindowStates::Minimize() {
    ::ReleaseCapture();
    ::ShowWindow(c_.window, SW_MINIMIZE);
    // In the notification area the window lives on hidden.
    if (c_.switches.SystemTray_Icon == 1) ::ShowWindow(c_.window, SW_HIDE);
}

void WindowStates::Restore() {
    if (fullScreen_) {
        SetFullScreen(false);
        return;
    }
    ::ShowWindow(c_.window, ::IsIconic(c_.window) ? SW_RESTORE : SW_SHOW);
    if (!::IsIconic(c_.window)) ::SendMessageA(c_.window, WM_SYSCOMMAND, SC_RESTORE, 0);
    ::ShowWindow(c_.window, SW_SHOW);
    ::SetForegroundWindow(c_.window);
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
    if (!maximized && (s.DockTop() || s.DockLeft() || s.DockBottom() || s.DockRight())) return;
    const WPARAM command = maximized ? SC_RESTORE : SC_MAXIMIZE;
    ::PostMessageA(c_.window, WM_SYSCOMMAND, command, 0);
    ::PostMessageA(c_.window, WM_USER + 101, command, 0);
}

void WindowStates::ToggleAlwaysOnTop() {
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

void WindowStates::RunAtStartup(bool on) {
    const StartupEntry entry = StartupEntryFor(CurrentExecutablePath());
    T3Registry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    try {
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
    const int size = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    widePath.assign(size_t(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath.data(), size);
    file->Save(widePath.c_str(), FALSE);
}

void WindowStates::FillTrayData(NOTIFYICONDATAA& data) const {
    data = {};
    data.cbSize = sizeof data;
    data.hWnd = c_.window;
    data.uID = kTrayIconId;
}

void WindowStates::MoveToTray() {
    NOTIFYICONDATAA data;
    FillTrayData(data);
    if (trayShown_) ::Shell_NotifyIconA(NIM_DELETE, &data);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = HICON(::GetClassLongPtrA(c_.window, GCLP_HICON));
    if (!data.hIcon) data.hIcon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON");
    if (!data.hIcon) data.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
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
    case kRestoreToFront:
        ::ShowWindow(c_.window, SW_RESTORE);
        ::SetForegroundWindow(c_.window);
        return true;
    case WM_TIMER:
        if (wParam != kTrayMenuTimer) return false;
        OnTrayTimer();
        return true;
    case WM_COMMAND:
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
