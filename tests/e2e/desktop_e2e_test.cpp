// The character on the desktop: the movie's window commands, the movement
// modes and the mouse drag, observed from outside the runtime.
#include <gtest/gtest.h>

#include <set>

#include <windows.h>
#include <shellapi.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

// A movie that runs `script` on its second frame (the first plays while the
// runtime still starts), then shows green when the movie variables hold the
// expected values, red otherwise.
std::vector<uint8_t> ScriptMovie(const Actions& script,
                                 const std::vector<std::pair<std::string, std::string>>& expect) {
    // The stage is 100x80, the same as both rectangles, so either colour fills the window.
    Movie m(100, 80, 12, 6);
    Shape red, green;
    red.Rect(0, 0, 100, 80, red.SolidFill({220, 0, 0}));
    green.Rect(0, 0, 100, 80, green.SolidFill({0, 200, 0}));
    const uint16_t redId = m.DefineShape(red), greenId = m.DefineShape(green);
    Actions check;
    // The check builds "" + value + "|" for each expected variable, in order. Example:
    // {{"l","300"},{"t","200"}} builds "300|200|", which must equal `wanted`.
    check.Push("");
    for (const auto& [name, value] : expect) check.Push(name).GetVariable().StringAdd().Push("|").StringAdd();
    std::string wanted;
    for (const auto& [name, value] : expect) wanted += value + "|";
    // On a mismatch the movie stops on the red frame. On a match, GotoFrame(3), a zero-based frame
    // index, reaches the fourth frame, where green replaces red.
    check.Push(wanted).StringEquals().If("match").Stop().Jump("end");
    check.Label("match").GotoFrame(3).Stop().Label("end");
    m.Place(1, redId).ShowFrame();
    m.Action(script).ShowFrame();
    m.Action(check).ShowFrame();
    m.Remove(1).Place(1, greenId).ShowFrame();
    return m.Bytes();
}

// The character packed with its settings and movie, started and shown.
struct Launch {
    // Members are initialized in declaration order: the pack exists before the runtime starts from
    // its path, and the runtime before its window is awaited.
    Launch(const ProjectSettings& settings, std::vector<uint8_t> movie)
        : packed({{"movie.swf", std::move(movie), kTagMainMovie}}, &settings), run(packed.Path()),
          window(run.WaitForMainWindow()) {}
    PackedRuntime packed;
    RunningRuntime run;
    HWND window;
};

class DesktopTest : public testing::Test {
protected:
    // Runtime folders are removed before and after each test, so no saved state carries from one
    // test to the next.
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    static ProjectSettings Character() {
        ProjectSettings s = CharacterSettings("AxE2EDesktop");
        s.SetTransparentColorOverride(kNoColourOverride);
        return s;
    }
};

TEST_F(DesktopTest, WindowCommandsMoveSizeAndAnswerTheMovie) {
    Actions script;
    script.FSCommand("fas.win.setxy", "300,200")
        .FSCommand("fas.win.setwh", "150,120")
        .FSCommand("fas.win.getrect", "l,t,r,b")
        .FSCommand("getworkarea", "ok,wl,wt,wr,wb")
        .FSCommand("getnrwindows", "ok2,n")
        .FSCommand("getwindowrectangle", "ok3,1,x1,y1,x2,y2")
        .FSCommand("fas.win.ontop", "true")
        .FSCommand("exec", "tcommand:setcaption:Walking Creature");
    ProjectSettings s = Character();
    // setxy 300,200 with setwh 150,120 gives the rectangle 300,200,450,320. "wl" expects a work
    // area starting at x 0.
    PackedRuntime packed({{"movie.swf",
                           ScriptMovie(script, {{"l", "300"},
                                                {"t", "200"},
                                                {"r", "450"},
                                                {"b", "320"},
                                                {"ok", "1"},
                                                {"wl", "0"},
                                                {"ok2", "1"},
                                                {"ok3", "1"}}),
                           kTagMainMovie}},
                         &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    // The pump gives the movie time to reach its check frame before the window and pixels are
    // read.
    Pump(1500);
    const RECT r = WindowBounds(w);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 450);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_TRUE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    char caption[64] = {};
    ::GetWindowTextA(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "Walking Creature");
    // The pixel is the middle of the 150x120 window, inside whichever colour the movie shows.
    const COLORREF c = ScreenPixel(r.left + 75, r.top + 60);
    EXPECT_GT(GetGValue(c), 150) << std::hex << c; // the movie saw the right numbers
    EXPECT_LT(GetRValue(c), 80) << std::hex << c;
    // A clean shutdown of the runtime gives exit code 0.
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, SetRectAndHideChangeTheWindow) {
    Actions script;
    // The rectangle 250,150,370,240 is given as left, top, right, bottom. The hide command
    // afterwards must leave the window invisible.
    script.FSCommand("fas.win.setrect", "250,150,370,240").FSCommand("fas.win.hide", "");
    ProjectSettings s = Character();
    Launch launch(s, ScriptMovie(script, {}));
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(1000);
    const RECT r = WindowBounds(w);
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right, 370);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_FALSE(::IsWindowVisible(w));
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, MoveRequestsTakeEffectWithTheNextFrame) {
    Actions script;
    script.FSCommand("moveplayerto", "50,60").FSCommand("moveplayerby", "5,5");
    ProjectSettings s = Character();
    Launch launch(s, ScriptMovie(script, {}));
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(1000);
    const RECT r = WindowBounds(w);
    // "by" measures from where the window is when it comes: the first move
    // is still pending then, so the later target wins.
    EXPECT_EQ(r.left, 205);
    EXPECT_EQ(r.top, 155);
    EXPECT_EQ(run.Close(), 0u);
}

// A still movie: what moves is the window.
std::vector<uint8_t> StillMovie() { return ScriptMovie(Actions(), {}); }

// The system work area, which tests on the primary screen use as the movement modes' bounds.
RECT WorkArea() {
    RECT r{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// Window positions sampled every 40 ms for `ms`.
std::vector<RECT> Track(HWND w, DWORD ms) {
    std::vector<RECT> seen;
    // One sample every 40 ms. Example: 2000 ms gives 50 samples.
    for (DWORD t = 0; t < ms; t += 40) {
        Pump(40);
        seen.push_back(WindowBounds(w));
    }
    return seen;
}

TEST_F(DesktopTest, BouncingReversesAtTheWorkAreaEdge) {
    const RECT work = WorkArea();
    ProjectSettings s = Character();
    s.SetMovementMode(3);
    s.SetBounceSpeed(10);
    // The 100-pixel window starts 30 pixels short of the right edge of the work area.
    s.SetWindowLeft(work.right - 130);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    bool reachedEdge = false, cameBack = false;
    for (const RECT& r : Track(w, 2000)) {
        EXPECT_LE(r.right, work.right);
        reachedEdge = reachedEdge || r.right == work.right;
        // Coming back must be more than 10 pixels, which is more than one step at a speed of 10,
        // so a single frame's jitter does not count.
        cameBack = cameBack || (reachedEdge && r.right < work.right - 10);
    }
    EXPECT_TRUE(reachedEdge);
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, FollowingBringsTheCharacterToTheCursor) {
    ::SetCursorPos(700, 500);
    ProjectSettings s = Character();
    s.SetMovementMode(4);
    s.SetFollowSpeed(10);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(1000);
    const RECT r = WindowBounds(w);
    // The window's centre must sit on the cursor: a 100x80 window ends at left 650 and top 460.
    EXPECT_EQ((r.left + r.right) / 2, 700);
    EXPECT_EQ((r.top + r.bottom) / 2, 500);
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, RandomMovesStayInsideTheWorkArea) {
    const RECT work = WorkArea();
    ProjectSettings s = Character();
    s.SetMovementMode(1);
    s.SetWindowLeft(work.left);
    s.SetWindowTop(work.top);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    std::set<std::pair<LONG, LONG>> places;
    for (const RECT& r : Track(w, 1500)) {
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        places.insert({r.left, r.top});
    }
    // More than three distinct places show that the window really wandered.
    EXPECT_GT(places.size(), 3u);
    EXPECT_EQ(run.Close(), 0u);
}

// A plain window of the test, for the character to stand on.
class Ledge : public PlainWindow {
public:
    explicit Ledge(RECT r) : PlainWindow(r, RGB(128, 128, 128), false) {}
    void MoveTo(int top) {
        const RECT r = WindowBounds(get());
        ::SetWindowPos(get(), nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

TEST_F(DesktopTest, OnTopOfWindowsLandsPacesAndFallsWhenTheLedgeMoves) {
    // The ledge's top edge is at y 400, from x 100 to 800. The character starts at x 350 and y 50,
    // above it, and falls onto it.
    Ledge ledge({100, 400, 800, 500});
    ProjectSettings s = Character();
    s.SetMovementMode(2);
    s.SetLandingBounce(5);
    s.SetWindowLeft(350);
    s.SetWindowTop(50);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    // Returns the bottom from the last sample of the span.
    auto bottomAfter = [&](DWORD ms) {
        LONG bottom = 0;
        for (const RECT& r : Track(w, ms)) bottom = r.bottom;
        return bottom;
    };
    bool touched = false, bounced = false;
    LONG bottom = 0;
    for (const RECT& r : Track(w, 3500)) {
        // Touching is the bottom meeting the ledge's top. A bounce is a later rise of more than 10
        // pixels above it.
        touched = touched || r.bottom == 400;
        bounced = bounced || (touched && r.bottom < 390);
        bottom = r.bottom;
        EXPECT_LE(r.bottom, 400);
    }
    EXPECT_TRUE(bounced);
    EXPECT_EQ(bottom, 400);
    const LONG left = WindowBounds(w).left;
    Pump(400);
    EXPECT_NE(WindowBounds(w).left, left); // pacing along the edge
    EXPECT_EQ(WindowBounds(w).bottom, 400);
    // Only the top of the ledge moves, so the character loses its support and must fall to the new
    // top at 550.
    ledge.MoveTo(550);
    EXPECT_EQ(bottomAfter(2500), 550);
    EXPECT_EQ(run.Close(), 0u);
}

// The left button through the system, as a user's hand would press it.
void Press(POINT at) {
    ::SetCursorPos(at.x, at.y);
    Pump(100);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump(100);
}
void MoveBy(int dx, int dy) {
    POINT p{};
    ::GetCursorPos(&p);
    ::SetCursorPos(p.x + dx, p.y + dy);
    ::mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Pump(60);
}
void Release() {
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(100);
}

TEST_F(DesktopTest, ShortPressIsAClickForTheMovie) {
    // The whole movie is a button that turns it green when released.
    Movie m(100, 80, 12, 6);
    Shape red, green;
    red.Rect(0, 0, 100, 80, red.SolidFill({220, 0, 0}));
    green.Rect(0, 0, 100, 80, green.SolidFill({0, 200, 0}));
    const uint16_t redId = m.DefineShape(red), greenId = m.DefineShape(green);
    Button button;
    // Red is recorded for every state, including Hit, so the whole stage is the button.
    button.Record(Button::Up | Button::Over | Button::Down | Button::Hit, redId, 1);
    Actions clicked;
    // GotoFrame is zero-based, so 1 is the second frame, the one that shows green.
    clicked.GotoFrame(1);
    button.OnMouse(cond::Release, clicked);
    const uint16_t buttonId = m.DefineButton2(button);
    m.Place(1, buttonId).Action(Actions().Stop()).ShowFrame();
    m.Remove(1).Place(1, greenId).Action(Actions().Stop()).ShowFrame();
    ProjectSettings s = Character();
    s.SetClickToMove(1);
    Launch launch(s, m.Bytes());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(500);
    const RECT before = WindowBounds(w);
    // The press lands in the middle of the 100x80 window.
    Press({before.left + 50, before.top + 40});
    MoveBy(5, 2);
    MoveBy(2, 0); // 7 pixels: under the threshold
    Release();
    Pump(300);
    const RECT after = WindowBounds(w);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    const COLORREF c = ScreenPixel(after.left + 20, after.top + 20);
    EXPECT_GT(GetGValue(c), 150) << std::hex << c;
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, DraggingMovesTheWindowAndAThrowGlides) {
    ProjectSettings s = Character();
    s.SetClickToMove(1);
    s.SetMovementMode(5);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(500);
    const RECT start = WindowBounds(w);
    Press({start.left + 50, start.top + 40});
    // A steady swing with no pause, so that every tick of the drag sees the
    // window move and the release throws it.
    POINT at{start.left + 50, start.top + 40};
    // 40 steps of 4 pixels, 10 ms apart: 160 pixels in about 400 ms.
    for (int i = 0; i < 40; ++i) {
        at.x += 4;
        ::SetCursorPos(at.x, at.y);
        ::mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Pump(10);
    }
    const RECT released = WindowBounds(w);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    EXPECT_GT(released.left, start.left + 60); // it followed the cursor
    // It glides on after the release, rebounding from the work area's
    // edges, and slows down: 3 % a tick.
    const std::vector<RECT> glide = Track(w, 3000);
    auto travel = [&](size_t from, size_t to) {
        LONG sum = 0;
        // Absolute steps are summed, so distance travelled after rebounding from an edge still
        // counts.
        for (size_t i = from + 1; i < to && i < glide.size(); ++i) sum += std::abs(glide[i].left - glide[i - 1].left);
        return sum;
    };
    const size_t second = glide.size() / 3;
    EXPECT_GT(travel(0, second), 100);
    // The glide is split into thirds; the first third must cover more than twice the distance of
    // the last.
    EXPECT_GT(travel(0, second), 2 * travel(2 * second, glide.size()));
    EXPECT_EQ(run.Close(), 0u);
}

// Where the shell would put a new bar at an edge of the screen: inside every
// bar that reserved a strip there.
RECT ProposedBar(UINT edge) {
    Ledge probe({0, 0, 10, 10});
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = probe.get();
    ::SHAppBarMessage(ABM_NEW, &data);
    data.uEdge = edge;
    data.rc = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SHAppBarMessage(ABM_QUERYPOS, &data);
    const RECT proposed = data.rc;
    ::SHAppBarMessage(ABM_REMOVE, &data);
    return proposed;
}

TEST_F(DesktopTest, ABarDockedAtTheTopReservesItsStripOfTheWorkArea) {
    const RECT work = WorkArea();
    ProjectSettings s = Character();
    s.SetDockTop(1);
    s.SetDockThickness(60);
    s.SetVerticalAlignment(1);
    PackedRuntime packed({{"movie.swf", StillMovie(), kTagMainMovie}}, &s);
    {
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        Pump(1000);
        const RECT r = WindowBounds(w);
        EXPECT_EQ(r.top, work.top);
        EXPECT_EQ(r.bottom - r.top, 60);
        EXPECT_EQ(r.right - r.left, work.right - work.left); // across the whole width
        // The shell places a new top bar 60 pixels lower, below the docked window.
        EXPECT_EQ(ProposedBar(ABE_TOP).top, work.top + 60);  // another bar goes under ours
        // WS_EX_TOOLWINDOW keeps the docked bar off the taskbar.
        EXPECT_TRUE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        EXPECT_EQ(run.Close(), 0u);
    }
    Pump(500);
    EXPECT_EQ(ProposedBar(ABE_TOP).top, work.top); // the strip is given back
}

TEST_F(DesktopTest, DraggedNearAnAllowedEdgeTheWindowDocksThereAndFloatsWhenDraggedOff) {
    const RECT work = WorkArea();
    ProjectSettings s = Character();
    s.SetClickToMove(1);
    s.SetDockLeft(1);
    s.SetDockThickness(50);
    s.SetWindowLeft(300);
    s.SetWindowTop(300);
    Launch launch(s, StillMovie());
    RunningRuntime& run = launch.run;
    const HWND w = launch.window;
    ASSERT_TRUE(w);
    Pump(500);
    const RECT start = WindowBounds(w);
    Press({start.left + 50, start.top + 40});
    // Ten steps of -29 pixels move the window from left 300 to left 10.
    for (int i = 0; i < 10; ++i) MoveBy(-29, 0); // ends 10 pixels from the left edge
    Release();
    Pump(500);
    const RECT docked = WindowBounds(w);
    EXPECT_EQ(docked.left, work.left);
    EXPECT_EQ(docked.right - docked.left, 50);
    EXPECT_EQ(docked.bottom - docked.top, work.bottom - work.top);
    EXPECT_EQ(ProposedBar(ABE_LEFT).left, work.left + 50);

    // Dragged away from every edge it floats again at its own size.
    Press({docked.left + 25, docked.top + 300});
    for (int i = 0; i < 10; ++i) MoveBy(30, 0);
    Release();
    Pump(500);
    const RECT floating = WindowBounds(w);
    // Off every edge, the window returns to the movie's own 100x80 size and gives the strip back.
    EXPECT_EQ(floating.right - floating.left, 100);
    EXPECT_EQ(floating.bottom - floating.top, 80);
    EXPECT_EQ(ProposedBar(ABE_LEFT).left, work.left);
    EXPECT_EQ(run.Close(), 0u);
}

} // namespace
} // namespace ax::e2e
