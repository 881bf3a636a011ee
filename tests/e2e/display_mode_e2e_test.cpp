#include <gtest/gtest.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"

namespace ax::e2e {
namespace {

constexpr UINT kFullScreenRequest = WM_USER + 120;

struct Mode {
    DWORD width, height, depth;
    bool operator==(const Mode&) const = default;
};

Mode Screen() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    ::EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window's bounds once they are `expected`, or what they are after a while.
RECT BoundsOnceAt(HWND w, const RECT& expected) {
    RECT r{};
    for (DWORD waited = 0; waited <= 10000; waited += 50) {
        r = WindowBounds(w);
        if (SameRect(r, expected)) break;
        Pump(50);
    }
    return r;
}

// Wine's display takes only the mode it is in: the desktop's own mode
// switches (and is given back), any other is refused and full screen covers
// the monitor at the desktop's mode. Either way the desktop keeps its mode
// after full screen and after the program.
TEST(DisplayModeTest, FullScreenSwitchesOrFallsBackAndTheDesktopKeepsItsMode) {
    const Mode desktop = Screen();
    const RECT monitor{0, 0, LONG(desktop.width), LONG(desktop.height)};
    struct Case {
        const char* what;
        int32_t field;
    } cases[] = {
        {"800 x 600, then 640 x 480: refused", 5},
        {"1024 x 768 at 16 bits, no fallback: refused", int32_t(0x80000006)},
        {"1024 x 768 at the desktop's depth", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectSettings s = CharacterSettings("AxE2EDisplayMode");
        s.SetFullScreenDisplayMode(c.field);
        PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        Pump(500);
        const RECT windowed = WindowBounds(w);

        ::PostMessageA(w, kFullScreenRequest, 1, 0);
        EXPECT_TRUE(SameRect(BoundsOnceAt(w, monitor), monitor));
        ::PostMessageA(w, kFullScreenRequest, 0, 0);
        EXPECT_TRUE(SameRect(BoundsOnceAt(w, windowed), windowed));
        EXPECT_EQ(Screen(), desktop);

        // Ended while in full screen.
        ::PostMessageA(w, kFullScreenRequest, 1, 0);
        BoundsOnceAt(w, monitor);
        EXPECT_TRUE(WindowsOf(run.ProcessId(), "#32770").empty()); // no error reported
        EXPECT_EQ(run.Close(), 0u);
        EXPECT_EQ(Screen(), desktop);
    }
}

} // namespace
} // namespace ax::e2e
