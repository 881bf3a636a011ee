// A skinned window as a user meets it: the frame pictures around the movie,
// the window cut where the skin shows its transparent colour, the caption
// buttons, dragging by the caption bar and sizing by the outer band.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "skin/skin_file.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

constexpr COLORREF kDesktop = RGB(128, 128, 128);
constexpr uint32_t kCornerTop = 0xC03030, kEdgeTop = 0x3030C0, kSide = 0x30C030, kCornerBottom = 0xC0C030,
                   kEdgeBottom = 0x30C0C0, kKey = 0xFF00FF, kCloseLook = 0xE0E000, kMaxHover = 0x20E0E0,
                   kCloseHover = 0x8040F0, kClosePressed = 0x604000;
constexpr int kLeft = 200, kTop = 150, kWidth = 200, kHeight = 160;

COLORREF Colour(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Corners 30 wide, a caption bar 24 high, sides 10 wide, a bottom edge 10
// high; the top corner's outer 4 x 4 pixels are the transparent colour.
std::vector<uint8_t> SchemeBytes() {
    SkinImage cornerTop = SkinImage::Filled(30, 24, kCornerTop);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) cornerTop.At(x, y) = kKey;
    BorderScheme frame;
    frame.pictures[kFrameCornerTop] = cornerTop;
    frame.pictures[kFrameEdgeTop] = SkinImage::Filled(8, 24, kEdgeTop);
    frame.pictures[kFrameCornerBottom] = SkinImage::Filled(30, 10, kCornerBottom);
    frame.pictures[kFrameEdgeBottom] = SkinImage::Filled(8, 10, kEdgeBottom);
    frame.pictures[kFrameEdgeSide] = SkinImage::Filled(10, 8, kSide);
    frame.TransparentColor = 0x00FF00FF;
    frame.Transparent = true;
    return WriteBorderScheme(frame);
}

// The scheme with a close button of its own and a hover look for maximize.
std::vector<uint8_t> SkinFileBytes() {
    std::array<std::optional<ButtonPictureData>, kButtonSlotCount> buttons;
    buttons[6] = ButtonPictureData{kBitmapClass, EncodeBmp(SkinImage::Filled(16, 14, kCloseLook))};
    buttons[7] = ButtonPictureData{kBitmapClass, EncodeBmp(SkinImage::Filled(16, 14, kClosePressed))};
    buttons[9] = ButtonPictureData{kBitmapClass, EncodeBmp(SkinImage::Filled(16, 14, kMaxHover))};
    return WriteSkinFile(SchemeBytes(), buttons);
}

ProjectSettings SkinnedSettings() {
    ProjectSettings s = CharacterSettings("AxE2ESkin");
    s.SetUseLayeredWindow(0);
    s.SetOpaqueWindow(1);
    s.SetUseSkin(1);
    s.SetResizable(1);
    s.SetSizingWidth(6);
    s.SetUseExplicitSize(1);
    s.SetWindowWidth(kWidth);
    s.SetWindowHeight(kHeight);
    s.SetSkinDesignWidth(kWidth);
    s.SetSkinDesignHeight(kHeight);
    const uint32_t rightTop = 4 | 2;
    s.SetShowMinButton(1);
    s.SetMinButtonLeft(134);
    s.SetMinButtonTop(5);
    s.SetMinButtonAnchors(rightTop);
    s.SetShowMaxButton(1);
    s.SetMaxButtonLeft(152);
    s.SetMaxButtonTop(5);
    s.SetMaxButtonAnchors(rightTop);
    s.SetShowCloseButton(1);
    s.SetCloseButtonLeft(170);
    s.SetCloseButtonTop(5);
    s.SetCloseButtonAnchors(rightTop);
    s.SetIconSize(1);
    s.SetIconLeft(40);
    s.SetIconTop(4);
    return s;
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 50; ++i) {
        if (condition()) return true;
        Pump(100);
    }
    return false;
}

void Press(POINT at) {
    ::SetCursorPos(at.x, at.y);
    Pump(150);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump(150);
}
void MoveTo(POINT at) {
    ::SetCursorPos(at.x, at.y);
    ::mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Pump(150);
}
void Release() {
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(300);
}
void Click(POINT at) {
    Press(at);
    Release();
}

class SkinTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    // The skinned project packed once per test.
    PackedRuntime Packed() {
        ProjectSettings s = SkinnedSettings();
        return PackedRuntime(
            {{"movie.swf", PaintedMovie(), kTagMainMovie}, {"frame.bsk", SkinFileBytes(), kTagFrameScheme}}, &s,
            "skinned.exe");
    }
};

TEST_F(SkinTest, FramePicturesRegionCaptionDragAndSizing) {
    PlainWindow desktop({0, 0, 800, 600}, kDesktop, true);
    const PackedRuntime packed = Packed();
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(800);
    ASSERT_EQ(WindowBounds(w).left, kLeft);
    ASSERT_EQ(WindowBounds(w).right - WindowBounds(w).left, kWidth);

    struct Expected {
        int x, y;
        COLORREF colour;
        const char* what;
    };
    const int r = kLeft + kWidth - 1, b = kTop + kHeight - 1;
    const Expected pixels[] = {
        {kLeft + 10, kTop + 10, Colour(kCornerTop), "top-left corner"},
        {r - 10, kTop + 20, Colour(kCornerTop), "top-right corner"},
        {kLeft + 60, kTop + 12, Colour(kEdgeTop), "caption bar"},
        {kLeft + 5, kTop + 80, Colour(kSide), "left side"},
        {r - 5, kTop + 80, Colour(kSide), "right side"},
        {kLeft + 5, b - 3, Colour(kCornerBottom), "bottom-left corner"},
        {r - 5, b - 3, Colour(kCornerBottom), "bottom-right corner"},
        {kLeft + 100, b - 3, Colour(kEdgeBottom), "bottom edge"},
        {kLeft + 100, kTop + 90, RGB(40, 160, 90), "movie"},
        {kLeft + 1, kTop + 1, kDesktop, "cut out at the top left"},
        {r - 1, kTop + 2, kDesktop, "cut out at the top right"},
        {kLeft + 178, kTop + 12, Colour(kCloseLook), "the skin's close button"},
    };
    for (const Expected& e : pixels) EXPECT_EQ(ScreenPixel(e.x, e.y), e.colour) << e.what;

    // The caption bar drags the window.
    Press({kLeft + 60, kTop + 12});
    MoveTo({kLeft + 80, kTop + 30});
    MoveTo({kLeft + 100, kTop + 50});
    Release();
    EXPECT_TRUE(WaitFor([&] { return WindowBounds(w).left == kLeft + 40 && WindowBounds(w).top == kTop + 38; }))
        << WindowBounds(w).left << "," << WindowBounds(w).top;

    // The bottom-right band sizes it; the close button keeps to the right.
    const RECT moved = WindowBounds(w);
    Press({moved.right - 2, moved.bottom - 2});
    MoveTo({moved.right + 20, moved.bottom + 10});
    MoveTo({moved.right + 40, moved.bottom + 30});
    Release();
    EXPECT_TRUE(WaitFor([&] {
        const RECT now = WindowBounds(w);
        // The system puts the pointer on the border as sizing starts: a pixel or two either way.
        return std::abs(now.right - now.left - (kWidth + 40)) <= 2 &&
               std::abs(now.bottom - now.top - (kHeight + 30)) <= 2;
    })) << WindowBounds(w).right - WindowBounds(w).left;
    Pump(300);
    const RECT sized = WindowBounds(w);
    EXPECT_EQ(ScreenPixel(sized.right - 22, sized.top + 12), Colour(kCloseLook));
    EXPECT_EQ(ScreenPixel(sized.right - 10, sized.top + 20), Colour(kCornerTop));

    // Full screen shows the movie alone; leaving it brings the frame back.
    ::PostMessageA(w, WM_USER + 120, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return WindowBounds(w).right == ::GetSystemMetrics(SM_CXSCREEN); }));
    // (The movie keeps its proportions there: the middle of the top edge is the movie's.)
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(512, 8) == RGB(40, 160, 90); })) << "no frame in full screen";
    ::PostMessageA(w, WM_USER + 120, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return WindowBounds(w).left == sized.left; }));
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(sized.left + 10, sized.top + 10) == Colour(kCornerTop); }))
        << "the frame again";
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(sized.left + 100, sized.top + 90) == RGB(40, 160, 90); }));

    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(SkinTest, CaptionButtonsMinimizeMaximizeRestoreAndClose) {
    const PackedRuntime packed = Packed();
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(800);

    // Buttons 16 wide at 134, 152 and 170 of a 200-pixel form, anchored right.
    const auto button = [&](int designLeft) {
        const RECT now = WindowBounds(w);
        return POINT{now.right - (kWidth - designLeft) + 8, now.top + 12};
    };
    // Pressed, the close button shows its pressed look; released elsewhere it
    // closes nothing and rests again.
    Press(button(170));
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(button(170).x, button(170).y) == Colour(kClosePressed); }));
    MoveTo({button(170).x - 60, button(170).y + 60});
    Release();
    EXPECT_EQ(run.WaitForExit(200), DWORD(STILL_ACTIVE));
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(button(170).x, button(170).y) == Colour(kCloseLook); }));

    // Hovering shows the maximize button's hover look. (Once maximized, Wine in
    // Xvfb keeps the window's old extent on the screen, so the restore look
    // cannot be seen from here.)
    MoveTo(button(152));
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(button(152).x, button(152).y) == Colour(kMaxHover); }));
    Click(button(152));
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(w) != FALSE; })) << "maximize";
    Pump(300);
    Click(button(152));
    EXPECT_TRUE(WaitFor([&] { return !::IsZoomed(w); })) << "restore";
    EXPECT_TRUE(WaitFor([&] { return WindowBounds(w).right - WindowBounds(w).left == kWidth; }));

    Click(button(134));
    EXPECT_TRUE(WaitFor([&] { return ::IsIconic(w) != FALSE; })) << "minimize";
    ::PostMessageA(w, WM_COMMAND, 140, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsIconic(w) && ::IsWindowVisible(w); }));
    Pump(500);

    // A double click on the caption bar maximizes, and another restores.
    const auto doubleClickCaption = [&] {
        const RECT now = WindowBounds(w);
        ::SetCursorPos(now.left + 60, now.top + 12);
        Pump(150);
        for (int i = 0; i < 2; ++i) {
            ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
            ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        }
        Pump(300);
    };
    doubleClickCaption();
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(w) != FALSE; })) << "caption double click";
    doubleClickCaption();
    EXPECT_TRUE(WaitFor([&] { return !::IsZoomed(w); })) << "caption double click again";

    // The icon opens the system menu; Escape closes it, and its Maximize item
    // maximizes (Wine keeps menus per process, so which items are enabled is
    // for the unit tests).
    const POINT icon{WindowBounds(w).left + 48, WindowBounds(w).top + 12};
    const auto menuShown = [] {
        const HWND popup = ::FindWindowA("#32768", nullptr);
        return popup && ::IsWindowVisible(popup);
    };
    const auto key = [](BYTE vk) {
        ::keybd_event(vk, 0, 0, 0);
        ::keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    };
    Click(icon);
    EXPECT_TRUE(WaitFor(menuShown)) << "system menu";
    key(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !menuShown(); }));
    Click(icon);
    EXPECT_TRUE(WaitFor(menuShown)) << "system menu again";
    key('X');
    EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(w) != FALSE; })) << "Maximize from the icon's menu";
    Click(button(152));
    EXPECT_TRUE(WaitFor([&] { return !::IsZoomed(w); }));

    Click(button(170));
    EXPECT_EQ(run.WaitForExit(), 0u) << "close";
}

// With the mouse switched off, the caption buttons do not react either.
TEST_F(SkinTest, MouseSwitchedOffLeavesTheButtonsAlone) {
    ProjectSettings s = SkinnedSettings();
    s.SetMouseInteractionPolicy(0);
    PackedRuntime packed({{"movie.swf", PaintedMovie(), kTagMainMovie}, {"frame.bsk", SkinFileBytes(), kTagFrameScheme}},
                         &s, "nomouse.exe");
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(800);
    Click({kLeft + 178, kTop + 12});
    EXPECT_EQ(run.WaitForExit(1000), DWORD(STILL_ACTIVE));
    MoveTo({kLeft + 100, kTop + 90});
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kLeft + 178, kTop + 12) == Colour(kCloseLook); }));
    EXPECT_EQ(run.Close(), 0u);
}

// A border scheme alone takes its button pictures from payloads: one for the
// close button's hover look, the built-in images for everything else.
TEST_F(SkinTest, BorderSchemeTakesButtonPicturesFromPayloads) {
    ProjectSettings s = SkinnedSettings();
    const std::vector<uint8_t> hover =
        WriteButtonStream({kBitmapClass, EncodeBmp(SkinImage::Filled(16, 14, kCloseHover))});
    PackedRuntime packed({{"movie.swf", PaintedMovie(), kTagMainMovie},
                          {"frame.bsc", SchemeBytes(), kTagFrameScheme},
                          {"hover.bmp", hover, std::string(kTagButtonStream) + "011"}},
                         &s, "scheme.exe");
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(800);
    // A point of the close button's face, left of its cross.
    const POINT face{kLeft + 170 + 2, kTop + 5 + 7};
    MoveTo({kLeft + 100, kTop + 90}); // the pointer may rest where an earlier test left it
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(face.x, face.y) == RGB(0xC0, 0xC0, 0xC0); }))
        << "the built-in close button";
    MoveTo({kLeft + 178, kTop + 12});
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(face.x, face.y) == Colour(kCloseHover); })) << "its hover look";
    MoveTo({kLeft + 100, kTop + 90});
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(face.x, face.y) == RGB(0xC0, 0xC0, 0xC0); })) << "resting again";
    EXPECT_EQ(run.Close(), 0u);
}

} // namespace
} // namespace ax::e2e
