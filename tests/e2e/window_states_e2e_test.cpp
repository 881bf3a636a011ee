// The window's states as a user meets them: full screen and back, minimize
// and restore, always on top from the menu command, the run-at-start-up
// entry, the desktop shortcut and the remembered placement.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

// The runtime keeps the switches and the remembered placement under a key named after the program,
// which is why the tests pack it as states.exe.
constexpr char kSwitchesKey[] = "Software\\Halvard Softworks\\T2\\states.exe";
// The per-user Run key, where the run-at-start-up entry is written under the name "states".
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string DesktopFolder() {
    char path[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path);
    return path;
}

// Returns an empty optional when the value is missing or cannot be read into four bytes. The
// stored type is not checked.
std::optional<int32_t> StoredNumber(const char* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (::SHGetValueA(HKEY_CURRENT_USER, kSwitchesKey, name, &type, &value, &size) != ERROR_SUCCESS) return {};
    return int32_t(value);
}

// Tries up to 50 times with 100 ms of message pumping between tries, so it gives up after about 5
// s.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 50; ++i) {
        if (condition()) return true;
        Pump(100);
    }
    return false;
}

class WindowStatesTest : public testing::Test {
protected:
    // Clears the switches, so each test starts from the project's defaults.
    void SetUp() override {
        RemoveRuntimeFolders();
        ::SHDeleteKeyA(HKEY_CURRENT_USER, kSwitchesKey);
    }
    // Also removes the Run entry and the desktop shortcut that the first start creates.
    void TearDown() override {
        RemoveRuntimeFolders();
        ::SHDeleteKeyA(HKEY_CURRENT_USER, kSwitchesKey);
        ::SHDeleteValueA(HKEY_CURRENT_USER, kRunKey, "states");
        ::DeleteFileA((DesktopFolder() + "\\states.lnk").c_str());
    }
    // The settings shared by all three tests. Each test adds its own settings on top.
    static ProjectSettings Settings() {
        ProjectSettings s = CharacterSettings("AxE2EStates");
        s.SetAlwaysOnTopPolicy(2);
        s.SetStartupOption(2);
        s.SetDesktopIconPolicy(2);
        s.SetDefaultWindowsStartup(1);
        s.SetDefaultDesktopIcon(1);
        s.SetRememberPosition(1);
        return s;
    }
};

TEST_F(WindowStatesTest, FullScreenMinimizeOnTopStartupShortcutAndPlacement) {
    ProjectSettings s = Settings();
    PackedRuntime packed({{"movie.swf", PaintedMovie(), kTagMainMovie}}, &s, "states.exe");
    {
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        Pump(500);
        const RECT before = WindowBounds(w);
        EXPECT_EQ(before.right - before.left, 100) << "initial width";

        ::PostMessageA(w, WM_USER + 120, 1, 0);
        EXPECT_TRUE(WaitFor([&] {
            const RECT r = WindowBounds(w);
            return r.left == 0 && r.top == 0 && r.right == ::GetSystemMetrics(SM_CXSCREEN) &&
                   r.bottom == ::GetSystemMetrics(SM_CYSCREEN);
        }));
        ::PostMessageA(w, WM_USER + 120, 0, 0);
        EXPECT_TRUE(WaitFor([&] {
            const RECT r = WindowBounds(w);
            return r.left == before.left && r.top == before.top && r.right == before.right && r.bottom == before.bottom;
        }));

        ::PostMessageA(w, WM_COMMAND, 142, 0);
        EXPECT_TRUE(WaitFor([&] { return ::IsIconic(w) != FALSE; }));
        ::PostMessageA(w, WM_COMMAND, 140, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsIconic(w) && ::IsWindowVisible(w); }));
        EXPECT_EQ(WindowBounds(w).right - WindowBounds(w).left, before.right - before.left);

        ::PostMessageA(w, WM_COMMAND, 135, 0);
        EXPECT_TRUE(WaitFor([&] { return (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }));
        // Turning the switch on from the menu is also stored, as 1.
        EXPECT_TRUE(WaitFor([&] { return StoredNumber("AlwaysOnTop") == 1; }));

        char data[MAX_PATH] = {};
        DWORD size = sizeof data;
        ASSERT_EQ(::SHGetValueA(HKEY_CURRENT_USER, kRunKey, "states", nullptr, data, &size), ERROR_SUCCESS);
        // The stored path is lower case and the comparison is exact, so the expected text is
        // lowercased as well.
        std::string expected = "\"" + packed.Path() + "\"";
        for (char& c : expected) c = char(std::tolower(uint8_t(c)));
        EXPECT_EQ(std::string(data), expected);
        EXPECT_TRUE(FileExists(DesktopFolder() + "\\states.lnk"));

        // The placement is stored by the time the process exits, so the values below can be read
        // once this scope ends.
        EXPECT_EQ(run.Close(), 0u);
    }
    EXPECT_EQ(StoredNumber("FormLeft"), 200);
    EXPECT_EQ(StoredNumber("FormTop"), 150);
    EXPECT_EQ(StoredNumber("FormWidth"), 100);

    // The next start comes back where the window was left; a stored place on
    // no monitor is not used.
    for (auto [name, value] : {std::pair{"FormLeft", 300}, std::pair{"FormTop", 220}}) {
        const DWORD v = DWORD(value);
        ::SHSetValueA(HKEY_CURRENT_USER, kSwitchesKey, name, REG_DWORD, &v, sizeof v);
    }
    {
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(WindowBounds(w).left, 300);
        EXPECT_EQ(WindowBounds(w).top, 220);
        run.Close();
    }
    // -20000 stored as a DWORD lies off every monitor, so the next start falls back to the default
    // left edge of 200.
    const DWORD offScreen = DWORD(-20000);
    ::SHSetValueA(HKEY_CURRENT_USER, kSwitchesKey, "FormLeft", REG_DWORD, &offScreen, sizeof offScreen);
    {
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(WindowBounds(w).left, 200);
        run.Close();
    }
}

// "#32768" is the system class of popup menus.
bool MenuShowing() {
    HWND popup = ::FindWindowA("#32768", nullptr);
    return popup && ::IsWindowVisible(popup);
}

// The icons in Wine's notification area (its stand-alone tray window).
std::vector<HWND> TrayIcons() {
    std::vector<HWND> icons;
    HWND tray = ::FindWindowA("__winex11_standalone_tray", nullptr);
    for (HWND icon = tray ? ::FindWindowExA(tray, nullptr, "__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = ::FindWindowExA(tray, icon, "__winex11_tray_icon", nullptr))
        icons.push_back(icon);
    return icons;
}

TEST_F(WindowStatesTest, TrayIconMenuAndNoTaskbarButton) {
    ProjectSettings s = Settings();
    s.SetNoTaskbarButton(1);
    s.SetTrayIconPolicy(1);
    s.SetMenuTextMinimize("Minimize");
    s.SetMenuTextClose("Close");
    PackedRuntime packed({{"movie.swf", PaintedMovie(), kTagMainMovie}}, &s, "states.exe");
    // Icons that exist before the start are recorded, so the runtime's new icon can be told apart
    // from them.
    const std::vector<HWND> before = TrayIcons();
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    // Owned by a hidden window, the main window has no taskbar button.
    HWND owner = ::GetWindow(w, GW_OWNER);
    EXPECT_TRUE(owner && !::IsWindowVisible(owner));

    HWND icon = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND i : TrayIcons())
            if (std::find(before.begin(), before.end(), i) == before.end()) icon = i;
        return icon != nullptr;
    })) << "no icon in the notification area";
    // A double click: its release opens no menu.
    ::PostMessageA(icon, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageA(icon, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Waits two double-click intervals, longer than a delayed menu would take to appear, before
    // checking that none opened.
    Pump(2 * ::GetDoubleClickTime());
    EXPECT_FALSE(MenuShowing());
    // A single click opens the menu after half the double-click time; its
    // last item closes the program.
    ::PostMessageA(icon, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitFor(MenuShowing));
    // Up selects the menu's last item and Return chooses it, which closes the program.
    for (UINT key : {VK_UP, VK_RETURN}) {
        ::keybd_event(BYTE(key), 0, 0, 0);
        ::keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
        Pump(150);
    }
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(icon); })) << "the icon is removed at exit";
}

// The check box of the always-on-top switch: the eighth, identifier 107.
constexpr int kAlwaysOnTopBox = 107;

// /C starts the configuration mode. Its dialog is found by class and by the caption set in the
// settings. The check box is clicked once to turn always on top on.
TEST_F(WindowStatesTest, SetupDialogChangesTheSwitchesTheNextStartApplies) {
    ProjectSettings s = Settings();
    s.SetSetupCaption("Pet setup");
    s.SetSetupLabelAlwaysOnTop("Stay on top of other windows");
    PackedRuntime packed({{"movie.swf", PaintedMovie(), kTagMainMovie}}, &s, "states.exe");
    {
        RunningRuntime run(packed.Path(), "/C");
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            dialog = ::FindWindowA("TSetupFrm", "Pet setup");
            return dialog && ::IsWindowVisible(dialog);
        }));
        HWND box = ::GetDlgItem(dialog, kAlwaysOnTopBox);
        ASSERT_TRUE(box && ::IsWindowVisible(box));
        ::SendMessageA(box, BM_CLICK, 0, 0);
        ::PostMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitForExit(), 0u); // closing the dialog ends the configuration mode
    }
    // The switch is stored when the dialog closes and takes effect at the next normal start.
    EXPECT_EQ(StoredNumber("AlwaysOnTop"), 1);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    EXPECT_NE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    run.Close();
}

} // namespace
} // namespace ax::e2e
