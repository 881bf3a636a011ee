// The clone windows on a real desktop: one per other monitor, showing the
// main window's picture stretched over their monitor.
#include <gtest/gtest.h>

#include "windowstate/clone_windows.h"

namespace ax {
namespace {

// Two monitors described to the clones; both lie on Xvfb's one screen.
const std::vector<MonitorEntry> kMonitors = {{{0, 0, 200, 100}, {0, 0, 200, 100}},
                                             {{300, 50, 500, 150}, {300, 50, 500, 150}}};

COLORREF ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    const COLORREF pixel = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return pixel;
}

void Pump() {
    MSG message;
    for (int i = 0; i < 20; ++i) {
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
        ::Sleep(10);
    }
}

TEST(CloneWindows, OneClonePerOtherMonitorShowsThePictureStretched) {
    for (int choice : {0, -1, 3}) {
        CloneWindows none;
        none.Create(kMonitors, choice, RGB(0, 0, 0));
        EXPECT_TRUE(none.Empty()) << choice;
    }

    CloneWindows clones;
    clones.Create(kMonitors, 1, RGB(0, 0, 0));
    ASSERT_EQ(clones.Count(), 1u);
    HWND clone = clones.Window(0);
    char text[16] = {}, type[16] = {};
    ::GetWindowTextA(clone, text, sizeof text);
    ::GetClassNameA(clone, type, sizeof type);
    EXPECT_STREQ(text, "Clone");
    EXPECT_STREQ(type, "TfrmClone");
    EXPECT_TRUE(::GetWindowLongA(clone, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(::IsWindowVisible(clone)); // until it has a picture

    // A 20 x 10 picture, red on the left and blue on the right.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 20, 10);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0)), blue = ::CreateSolidBrush(RGB(0, 0, 255));
    RECT left{0, 0, 10, 10}, right{10, 0, 20, 10};
    ::FillRect(memory, &left, red);
    ::FillRect(memory, &right, blue);
    clones.Feed(memory, {0, 0, 20, 10}, false);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::DeleteObject(red);
    ::DeleteObject(blue);
    Pump();

    EXPECT_TRUE(::IsWindowVisible(clone));
    RECT bounds{};
    ::GetWindowRect(clone, &bounds);
    EXPECT_EQ(bounds.left, 300);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    EXPECT_EQ(bounds.bottom - bounds.top, 100);
    EXPECT_EQ(ScreenPixel(340, 100), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(460, 100), RGB(0, 0, 255));

    // After a display-mode change each clone goes over its monitor again.
    std::vector<MonitorEntry> moved = kMonitors;
    moved[1].screen = {600, 0, 700, 80};
    clones.Relayout(moved);
    ::GetWindowRect(clone, &bounds);
    EXPECT_EQ(bounds.left, 600);
    EXPECT_EQ(bounds.right - bounds.left, 100);
}

// A feed that sees the display mode switched or given back puts the clones
// over the monitors the system has now; other feeds leave them where they are.
TEST(CloneWindows, AChangedDisplayModeMovesTheClonesOverTheSystemsMonitors) {
    CloneWindows clones;
    clones.Create(kMonitors, 2, RGB(0, 0, 0)); // the second chosen: a clone over the first
    ASSERT_EQ(clones.Count(), 1u);
    const HWND clone = clones.Window(0);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    auto width = [&] {
        RECT bounds{};
        ::GetWindowRect(clone, &bounds);
        return bounds.right - bounds.left;
    };

    clones.Feed(memory, {0, 0, 8, 8}, false);
    EXPECT_EQ(width(), 200) << "as created";
    clones.Feed(memory, {0, 0, 8, 8}, true);
    EXPECT_EQ(width(), screenWidth) << "switched: over the system's first monitor";
    ::SetWindowPos(clone, nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
    clones.Feed(memory, {0, 0, 8, 8}, true);
    EXPECT_EQ(width(), 50) << "still switched: left alone";
    clones.Feed(memory, {0, 0, 8, 8}, false);
    EXPECT_EQ(width(), screenWidth) << "given back: placed again";

    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

} // namespace
} // namespace ax
