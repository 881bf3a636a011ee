// The progress window on a real desktop: the red message and the cover in
// the normal colour that grows over it from the left.
#include <gtest/gtest.h>

#include <optional>

#include "base/message_pump.h"
#include "base/unique_handle.h"
#include "ui/frm_progress.h"

namespace ax {
namespace {

void Pump() {
    for (int i = 0; i < 20; ++i) {
        ProcessPendingMessages();
        ::Sleep(10);
    }
}

struct RedSpan {
    int first, last; // screen columns
};

// The columns of the window's client area that show red text, read from the screen.
std::optional<RedSpan> RedColumns(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    WindowDC screen(nullptr);
    UniqueDC copy(::CreateCompatibleDC(screen.get()));
    UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    ScopedSelectObject select(copy.get(), bitmap.get());
    ::BitBlt(copy.get(), 0, 0, client.right, client.bottom, screen.get(), origin.x, origin.y, SRCCOPY);
    std::optional<RedSpan> span;
    for (int x = 0; x < client.right; ++x)
        for (int y = 0; y < client.bottom; ++y) {
            const COLORREF c = ::GetPixel(copy.get(), x, y);
            if (GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90) {
                if (!span) span = RedSpan{x, x};
                span->last = x;
                break;
            }
        }
    return span;
}

// Shows the window with its text and finds it on the desktop.
HWND Shown(TfrmProgress& progress, const char* caption, const char* text) {
    progress.SetText(text);
    progress.Show();
    Pump();
    return ::FindWindowA(kProgressWindowClass, caption);
}

TEST(ProgressWindow, CoverGrowsOverTheRedMessageFromTheLeft) {
    TfrmProgress progress(nullptr, "Progress", {0, 0, 1024, 768});
    HWND window = Shown(progress, "Progress", "Unpacking the movie, please wait");
    ASSERT_TRUE(window);
    // Just after the text is set the cover hides all of the red.
    EXPECT_FALSE(RedColumns(window));

    progress.SetFileProgress(0);
    Pump();
    const std::optional<RedSpan> all = RedColumns(window);
    ASSERT_TRUE(all);
    progress.SetFileProgress(50);
    Pump();
    const std::optional<RedSpan> half = RedColumns(window);
    ASSERT_TRUE(half);
    EXPECT_GT(half->first, all->first + (all->last - all->first) / 3);
    EXPECT_EQ(half->last, all->last);
    progress.SetFileProgress(100);
    Pump();
    EXPECT_FALSE(RedColumns(window));

    // The window is as wide as the message plus its margins.
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_GE(client.right, all->last + 8);
    EXPECT_LE(client.right, all->last + 8 + 8);
}

TEST(ProgressWindow, ClosingWithTheKeyboardHidesItAndMarksTheStartUpCancelled) {
    TfrmProgress progress(nullptr, "Closing", {0, 0, 1024, 768});
    HWND window = Shown(progress, "Closing", "Unpacking");
    ASSERT_TRUE(window);
    EXPECT_FALSE(progress.Cancelled());
    // Alt+F4, though the window has no border icons.
    ::PostMessageA(window, WM_SYSKEYDOWN, VK_F4, LPARAM(KF_ALTDOWN) << 16 | 1);
    Pump();
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));
}

} // namespace
} // namespace ax
