#include <gtest/gtest.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

constexpr COLORREF kDesktop = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kRed = RGB(220, 0, 0);

// A 100 x 80 movie showing a 40 x 40 box at (20, 20): green when the runtime
// set TessaroAXEnginePresent, Param1 and ParamCount as a start with the one
// argument "hello" should, red otherwise.
std::vector<uint8_t> ProbeMovie(int version = 8) {
    Movie m(100, 80, 24, version);
    m.Background({255, 255, 255});
    Shape red, green;
    red.Rect(20, 20, 40, 40, red.SolidFill({220, 0, 0}));
    green.Rect(20, 20, 40, 40, green.SolidFill({0, 200, 0}));
    uint16_t redId = m.DefineShape(red), greenId = m.DefineShape(green);
    Actions check;
    check.Push("TessaroAXEnginePresent").GetVariable().Push("|").StringAdd();
    check.Push("Param1").GetVariable().StringAdd().Push("|").StringAdd();
    check.Push("ParamCount").GetVariable().StringAdd();
    check.Push("1|hello|1").StringEquals().If("match").Stop().Jump("end");
    check.Label("match").GotoFrame(1).Stop().Label("end");
    m.Place(1, redId).Action(check).ShowFrame();
    // No stop here: the runtime's Play after loading runs the loop again, so
    // the same picture is drawn over and over, and must stay visible.
    m.Remove(1).Place(1, greenId).ShowFrame();
    return m.Bytes();
}

// A window of one colour under everything, standing for the desktop.
class Backdrop : public PlainWindow {
public:
    Backdrop()
        : PlainWindow({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, kDesktop, true) {}
};

class PlayingTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    static ProjectSettings Character() { return CharacterSettings("AxE2EPlaying"); }
    // Starts the packed runtime and lets a few frames play.
    HWND Start(RunningRuntime& run) {
        HWND w = run.WaitForMainWindow();
        Pump(1500);
        return w;
    }
};

TEST_F(PlayingTest, RegisteredMessageIdentifiesTheWindowAndItsMovieArea) {
    ProjectSettings s = Character();
    PackedRuntime packed({{"movie.swf", ProbeMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path(), "hello");
    HWND w = Start(run);
    ASSERT_TRUE(w);
    const UINT message = ::RegisterWindowMessageA("HalvardSRunnerSvrMessage");
    RECT client{};
    ::GetClientRect(w, &client);
    POINT topLeft{0, 0}, bottomRight{client.right, client.bottom};
    ::ClientToScreen(w, &topLeft);
    ::ClientToScreen(w, &bottomRight);
    const LRESULT id = ::SendMessageA(w, message, 0, 0);
    EXPECT_EQ(id, ::SendMessageA(w, message, 0, 777));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&id), 4), "AXEN");
    EXPECT_EQ(::SendMessageA(w, message, 1, 0), topLeft.x);
    EXPECT_EQ(::SendMessageA(w, message, 1, 1), bottomRight.x);
    EXPECT_EQ(::SendMessageA(w, message, 1, 2), topLeft.y);
    EXPECT_EQ(::SendMessageA(w, message, 1, 3), bottomRight.y);
    EXPECT_EQ(::SendMessageA(w, message, 1, 4), -1);
    EXPECT_EQ(::SendMessageA(w, message, 5, -5), -1);
    EXPECT_EQ(::SendMessageA(w, WM_USER + 119, 0, 0), 1);
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PlayingTest, LayeredWindowShowsTheMovieAndTheDesktopAroundIt) {
    Backdrop desktop;
    ProjectSettings s = Character();
    PackedRuntime packed({{"movie.swf", ProbeMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path(), "hello");
    HWND w = Start(run);
    ASSERT_TRUE(w);
    EXPECT_TRUE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_LAYERED);
    RECT r{};
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 80);
    // Green: the variables were there before the movie started.
    EXPECT_TRUE(Near(ScreenPixel(r.left + 40, r.top + 40), kGreen)) << std::hex << ScreenPixel(r.left + 40, r.top + 40);
    for (POINT p : {POINT{5, 5}, POINT{95, 75}, POINT{10, 40}})
        EXPECT_TRUE(Near(ScreenPixel(r.left + p.x, r.top + p.y), kDesktop)) << p.x << "," << p.y;
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PlayingTest, ColourKeyWindowRegionIsThePaintedPixels) {
    Backdrop desktop;
    ProjectSettings s = Character();
    s.SetUseLayeredWindow(0);
    PackedRuntime packed({{"movie.swf", ProbeMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path(), "hello");
    HWND w = Start(run);
    ASSERT_TRUE(w);
    EXPECT_FALSE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_LAYERED);
    UniqueGdiObject region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(w, static_cast<HRGN>(region.get())), SIMPLEREGION);
    RECT box{};
    ::GetRgnBox(static_cast<HRGN>(region.get()), &box);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 60);
    RECT r{};
    ::GetWindowRect(w, &r);
    EXPECT_TRUE(Near(ScreenPixel(r.left + 40, r.top + 40), kGreen));
    EXPECT_TRUE(Near(ScreenPixel(r.left + 5, r.top + 5), kDesktop));
    EXPECT_EQ(run.Close(), 0u);
}

// A character cycling through three poses, in both transparent modes: the
// screen shows one box at a time, the places it left show the desktop again,
// and in the colour-key mode the window's region is that box, also when a
// pose comes round again.
TEST_F(PlayingTest, EachFrameShowsItsOwnPose) {
    Movie m(100, 80, 8, 8);
    const int lefts[] = {10, 40, 70};
    std::vector<uint16_t> poses;
    for (int left : lefts) {
        Shape box;
        box.Rect(left, 20, 20, 40, box.SolidFill({0, 200, 0}));
        poses.push_back(m.DefineShape(box));
    }
    for (size_t i = 0; i < poses.size(); ++i) {
        if (i) m.Remove(1);
        m.Place(1, poses[i]).ShowFrame();
    }
    for (int layered : {1, 0}) {
        SCOPED_TRACE(layered ? "layered" : "colour key");
        Backdrop desktop;
        ProjectSettings s = Character();
        s.SetUseLayeredWindow(layered);
        s.SetLoopMovie(1);
        PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
        RunningRuntime run(packed.Path());
        HWND w = Start(run);
        ASSERT_TRUE(w);
        RECT r{};
        ::GetWindowRect(w, &r);
        // The box the screen shows and the one the region holds (-1: none
        // or more than one; the region is not looked at in the layered mode).
        struct Seen {
            int screen = -1, region = -1;
            bool operator==(const Seen&) const = default;
        };
        auto look = [&] {
            Seen seen;
            UniqueGdiObject region(::CreateRectRgn(0, 0, 0, 0));
            const bool shaped = !layered && ::GetWindowRgn(w, static_cast<HRGN>(region.get())) != ERROR;
            int green = 0, desktopShown = 0, inRegion = 0;
            for (int i = 0; i < 3; ++i) {
                const COLORREF c = ScreenPixel(r.left + lefts[i] + 10, r.top + 40);
                if (Near(c, kGreen)) green += 1, seen.screen = i;
                desktopShown += Near(c, kDesktop);
                if (shaped && ::PtInRegion(static_cast<HRGN>(region.get()), lefts[i] + 10, 40))
                    inRegion += 1, seen.region = i;
            }
            if (green != 1 || desktopShown != 2) seen.screen = -1;
            if (inRegion != 1) seen.region = -1;
            return seen;
        };
        bool shown[3] = {};
        for (int sample = 0; sample < 40; ++sample) {
            // Only what stays the same for a while is judged: a frame that
            // just came may still be on its way to the screen, and the places
            // it left are the backdrop's to repaint in this process's time.
            const Seen first = look();
            Pump(30);
            if (look() != first) continue;
            ASSERT_GE(first.screen, 0) << "sample " << sample;
            shown[first.screen] = true;
            if (!layered) EXPECT_EQ(first.region, first.screen) << "sample " << sample;
        }
        EXPECT_TRUE(shown[0] && shown[1] && shown[2]);
        EXPECT_EQ(run.Close(), 0u);
    }
}

// The key fill is the movie's own background, so the player's half-covered
// edge pixels blend with that colour: a red box half a pixel off the grid on
// blue shows purple edges, inside the region.
TEST_F(PlayingTest, ColourKeyFillIsTheMovieBackgroundColour) {
    Backdrop desktop;
    Movie m(100, 80, 24, 8);
    m.Background({0, 0, 255});
    Shape red;
    red.Rect(20.5, 20, 40, 40, red.SolidFill({220, 0, 0}));
    m.Place(1, m.DefineShape(red)).ShowFrame();
    ProjectSettings s = Character();
    s.SetUseLayeredWindow(0);
    s.SetTransparentColorOverride(kNoColourOverride);
    PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    HWND w = Start(run);
    ASSERT_TRUE(w);
    UniqueGdiObject region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(w, static_cast<HRGN>(region.get())), ERROR);
    RECT box{};
    ::GetRgnBox(static_cast<HRGN>(region.get()), &box);
    EXPECT_EQ(box.left, 20); // the half-covered column belongs to the character
    EXPECT_EQ(box.right, 61);
    RECT r{};
    ::GetWindowRect(w, &r);
    const COLORREF edge = ScreenPixel(r.left + 20, r.top + 40);
    EXPECT_TRUE(Near(edge, RGB(110, 0, 128))) << std::hex << edge;
    EXPECT_TRUE(Near(ScreenPixel(r.left + 40, r.top + 40), RGB(220, 0, 0)));
    EXPECT_TRUE(Near(ScreenPixel(r.left + 5, r.top + 5), kDesktop));
    EXPECT_EQ(run.Close(), 0u);
}

// Movies of version 1 and 2 play at 12 frames a second whatever their header
// says: the runtime sets the player's frame timer itself. This one says one
// frame a second and changes colour every frame.
TEST_F(PlayingTest, RuntimeSetsThePlayersFrameTimer) {
    Backdrop desktop;
    Movie m(100, 80, 1, 2);
    Shape red, green;
    red.Rect(0, 0, 100, 80, red.SolidFill({220, 0, 0}));
    green.Rect(0, 0, 100, 80, green.SolidFill({0, 200, 0}));
    const uint16_t redId = m.DefineShape(red), greenId = m.DefineShape(green);
    m.Place(1, redId).ShowFrame();
    m.Remove(1).Place(1, greenId).ShowFrame();
    ProjectSettings s = Character();
    s.SetLoopMovie(1);
    PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    HWND w = Start(run);
    ASSERT_TRUE(w);
    RECT r{};
    ::GetWindowRect(w, &r);
    int changes = 0;
    COLORREF last = ScreenPixel(r.left + 50, r.top + 40);
    for (int i = 0; i < 100; ++i) {
        Pump(20);
        const COLORREF now = ScreenPixel(r.left + 50, r.top + 40);
        changes += now != last;
        last = now;
    }
    // Two seconds: about 24 frames at 83 ms, two at the header's rate.
    EXPECT_GE(changes, 8);
    EXPECT_EQ(run.Close(), 0u);
}

// A movie standing still on its first frame: once drawn, the runtime asks
// the control for no more drawings, and the window keeps showing it, also
// after another window covered and uncovered it (in both transparent modes).
TEST_F(PlayingTest, StillMovieIsNotDrawnAgain) {
    for (int layered : {1, 0}) {
        SCOPED_TRACE(layered ? "layered" : "colour key");
        Backdrop desktop;
        Movie m(100, 80, 24, 8);
        Shape green;
        green.Rect(20, 20, 40, 40, green.SolidFill({0, 200, 0}));
        m.Place(1, m.DefineShape(green)).Action(Actions().Stop()).ShowFrame();
        m.ShowFrame();
        ProjectSettings s = Character();
        s.SetUseLayeredWindow(layered);
        PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
        // The control counts its draws in a shared block the test reads.
        const std::string counterName = "AxE2EDrawCount" + std::to_string(layered);
        UniqueKernelHandle mapping(
            ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, counterName.c_str()));
        ASSERT_TRUE(mapping);
        UniqueMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(LONG)));
        ASSERT_TRUE(view);
        const volatile LONG* draws = static_cast<const volatile LONG*>(view.get());
        ::SetEnvironmentVariableA("AX_DRAW_COUNTER", counterName.c_str());
        RunningRuntime run(packed.Path());
        ::SetEnvironmentVariableA("AX_DRAW_COUNTER", nullptr);
        HWND w = Start(run);
        ASSERT_TRUE(w);
        RECT r{};
        ::GetWindowRect(w, &r);
        const LONG drawn = *draws;
        EXPECT_GT(drawn, 0);
        {
            PlainWindow cover(r, RGB(0, 0, 255), false);
            Pump(400);
            EXPECT_TRUE(Near(ScreenPixel(r.left + 40, r.top + 40), RGB(0, 0, 255)));
        }
        Pump(800);
        EXPECT_EQ(*draws, drawn);
        EXPECT_TRUE(Near(ScreenPixel(r.left + 40, r.top + 40), kGreen))
            << std::hex << ScreenPixel(r.left + 40, r.top + 40);
        EXPECT_TRUE(Near(ScreenPixel(r.left + 5, r.top + 5), kDesktop));
        EXPECT_EQ(run.Close(), 0u);
    }
}

TEST_F(PlayingTest, FramedWindowShowsTheMovieInItsClientArea) {
    ProjectSettings s = Character();
    s.SetOpaqueWindow(1);
    s.SetBorderless(0);
    PackedRuntime packed({{"movie.swf", ProbeMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path(), "hello");
    HWND w = Start(run);
    ASSERT_TRUE(w);
    EXPECT_TRUE(::GetWindowLongA(w, GWL_STYLE) & WS_CAPTION);
    RECT client{};
    ::GetClientRect(w, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 80);
    POINT box{40, 40}, corner{5, 5};
    ::ClientToScreen(w, &box);
    ::ClientToScreen(w, &corner);
    EXPECT_TRUE(Near(ScreenPixel(box.x, box.y), kGreen)) << std::hex << ScreenPixel(box.x, box.y);
    EXPECT_TRUE(Near(ScreenPixel(corner.x, corner.y), RGB(255, 255, 255))); // the movie's own background
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PlayingTest, PlayerOlderThanTheMovieEndsTheStart) {
    ProjectSettings s = Character();
    PackedRuntime packed({{"movie.swf", ProbeMovie(9), kTagMainMovie}}, &s);
    {
        RunningRuntime run(packed.Path(), "hello");
        EXPECT_NE(run.DismissMessageBox().find("version 9 or later"), std::string::npos);
        EXPECT_EQ(run.WaitForExit(), 3u);
    }
    ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", "9");
    RunningRuntime run(packed.Path(), "hello");
    ::SetEnvironmentVariableA("AX_FAKE_FLASH_VERSION", nullptr);
    EXPECT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Close(), 0u);
}

} // namespace
} // namespace ax::e2e
