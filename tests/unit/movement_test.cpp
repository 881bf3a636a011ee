/*
 * Drives the movement engine and the window drag against fakes. FakeDesktop supplies the work
 * area, desktop, cursor and window list; FakeCharacter records its bounds, the variables and keys
 * it sends to the movie, and hands out scripted random numbers. Each MovementEngine tick reads
 * MovementState, moves the character and writes step, throw and perch fields back into that state,
 * where the tests read them. The landing-edge search is checked against a row-by-row reference on
 * random desktops, and WindowDrag is stepped through a click, a drag and a throw.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "desktop/drag.h"
#include "desktop/movement_engine.h"

namespace ax {
namespace {

struct FakeDesktop : DesktopView {
    // The work area ends 40 pixels above the desktop's bottom at 740, so falling and landing tests
    // can tell the two apart.
    Rect work{0, 0, 1000, 700}, desktop{0, 0, 1000, 740};
    Point cursor{500, 300};
    std::vector<DesktopWindow> windows;
    Rect WorkArea() override { return work; }
    Rect VirtualDesktop() override { return desktop; }
    Point Cursor() override { return cursor; }
    const std::vector<DesktopWindow>& Windows() override { return windows; }
};

// The character: where it is, what it told the movie, and a scripted
// random generator (0 once the script is used up).
struct FakeCharacter : CharacterWindow, DragHost {
    Rect bounds{100, 100, 140, 160}; // 40 x 60
    std::vector<std::string> told;
    std::deque<int32_t> randoms;
    Point cursor;
    bool button = true;

    Rect Bounds() override { return bounds; }
    void MoveTo(int32_t left, int32_t top) override {
        bounds = {left, top, left + bounds.Width(), top + bounds.Height()};
    }
    void SetBounds(const Rect& r) override { bounds = r; }
    void MoveWithNextFrame(int32_t left, int32_t top) override { MoveTo(left, top); }
    void SetVariable(const std::string& name, const std::string& value) override { told.push_back(name + "=" + value); }
    void SendKey(bool down, int32_t key) override { told.push_back((down ? "down " : "up ") + std::to_string(key)); }
    // Values are consumed in call order and reduced modulo n; an empty script or a non-positive n
    // gives 0, so a script must match the engine's order of draws.
    int32_t Random(int32_t n) override {
        if (randoms.empty() || n <= 0) return 0;
        int32_t r = randoms.front();
        randoms.pop_front();
        return r % n;
    }
    void Reseed() override {}
    Point Cursor() override { return cursor; }
    bool PrimaryButtonDown() override { return button; }
};

struct Movement {
    FakeDesktop desk;
    FakeCharacter me;
    MovementState s;
    MovementEngine engine{s};
    // Putting a 0 in front keeps any scripted values for after the tick's first draw; tests that
    // call engine.Tick directly script that draw themselves.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            me.randoms.push_front(0); // the re-seeding draw
            engine.Tick(desk, me, false);
        }
    }
};

TEST(Movement, BouncingTurnsExactlyAtTheWorkAreaEdge) {
    Movement m;
    m.s.MovementMode = kMoveBouncing;
    m.s.StepX = m.s.StepY = 7;
    m.s.MoveVarX = "dx";
    m.me.bounds = {955, 100, 995, 160};
    m.Tick();
    EXPECT_EQ(m.me.bounds.left, 960); // 1000 - 40, not 962
    EXPECT_EQ(m.s.StepX, -7);
    // dx reports 5, the distance actually moved from 955 to 960, not the step of 7.
    EXPECT_EQ(m.me.told, std::vector<std::string>{"dx=5"});
    m.s.StepX = m.s.StepY = 0;
    m.me.told.clear();
    m.Tick(2);
    EXPECT_EQ(m.me.told, (std::vector<std::string>{"dx=0", "dx=0"})); // speed 0 still announces
}

TEST(Movement, RandomJitterStaysInsideTheWorkArea) {
    Movement m;
    m.s.MovementMode = kMoveRandom;
    m.s.MoveVarX = "dx";
    m.s.MoveVarY = "dy";
    m.me.bounds = {0, 0, 40, 60};
    m.me.randoms = {0, 8, 0, 0}; // reseed draw, Random(9) = 8, jitter -12, -12
    m.engine.Tick(m.desk, m.me, false);
    // A jitter of -12 from the corner is held at 0 by the work area, so both reported moves are 0.
    EXPECT_EQ(m.me.bounds.left, 0);
    EXPECT_EQ(m.me.told, (std::vector<std::string>{"dx=0", "dy=0"}));
    m.me.told.clear();
    // A draw of 2 in place of 8 gives a tick that moves and reports nothing.
    m.me.randoms = {0, 2};
    m.engine.Tick(m.desk, m.me, false);
    EXPECT_TRUE(m.me.told.empty()); // a resting tick
}

TEST(Movement, FollowingApproachesTheCursorAndStopsOnIt) {
    Movement m;
    m.s.MovementMode = kMoveFollowCursor;
    m.s.FollowSpeed = 10;
    m.Tick();
    // Starting with its centre at (120, 130), the character reaches the cursor at (500, 300) in
    // one tick at speed 10.
    EXPECT_EQ(m.me.bounds.left + 20, 500); // the centre jumps onto the cursor
    EXPECT_EQ(m.me.bounds.top + 30, 300);
    m.s.MoveVarX = "dx";
    m.Tick();
    EXPECT_TRUE(m.me.told.empty());
    m.s.FollowSpeed = 1; // divisor 31: 310 pixels away moves 10
    m.me.bounds = {170, 270, 210, 330};
    // The centre at (190, 300) is 310 pixels from the cursor, and 310 / 31 = 10.
    m.Tick();
    EXPECT_EQ(m.me.told, std::vector<std::string>{"dx=10"});
    m.s.FollowSpeed = 2000; // no divisor of zero or below, whatever the movie says
    // This tick only has to finish, however large the speed.
    m.Tick();
}

TEST(Movement, AThrowGlidesReboundsAndComesToRest) {
    Movement m;
    m.s.MovementMode = kMoveThrowing;
    m.s.ThrowVX = 20;
    int ticks = 0;
    while (m.s.ThrowVX != 0 && ticks < 1000) {
        m.Tick();
        ++ticks;
    }
    // 552 is the exact number of ticks to rest from a speed of 20, so any change to the glide or
    // rebound rules shows up here.
    EXPECT_EQ(ticks, 552);
    EXPECT_LE(m.me.bounds.right, 1000);
    m.me.told.clear();
    m.s.MoveVarX = "dx";
    m.Tick();
    EXPECT_TRUE(m.me.told.empty());
}

// Builds a visible window; menu marks it as a popup menu, which hit tests look through.
DesktopWindow Win(uintptr_t id, Rect r, bool menu = false) { return {id, r, true, menu}; }

TEST(Movement, LandingEdgeIsTheFirstTopThatShows) {
    std::vector<DesktopWindow> w = {
        Win(1, {0, 300, 200, 320}, true), // a popup menu over the next window's edge
        Win(2, {0, 310, 400, 500}),
        Win(3, {0, 200, 400, 260}),
        Win(4, {150, 400, 600, 600}),
    };
    auto land = [&](uintptr_t exclude, Point p) {
        FindLandingEdge(w, exclude, p, 740);
        return p.y;
    };
    // Going down from y 100 at x 100, window 3's top at 200 is the first edge. With window 3
    // excluded, window 2's edge at 310 is covered by the menu and window 4 does not span x 100, so
    // the search gives up at 100 + 740.
    EXPECT_EQ(land(0, {100, 100}), 200);
    EXPECT_EQ(land(3, {100, 100}), 740 + 100); // 3 excluded; 2's edge lies under the menu
    EXPECT_EQ(land(0, {300, 270}), 310);
    EXPECT_EQ(land(0, {500, 100}), 400);
    EXPECT_EQ(land(0, {900, 100}), 840);
    // The result is an index: 1 is window 2, found through the menu at index 0.
    EXPECT_EQ(TopLevelWindowAt(w, {100, 315}), 1u); // menus are looked through
}

// The search read word for word: every row, the window a hit test finds,
// and when it changes, the top-level window at that point and its top edge.
int32_t LandingRowByEveryRow(const std::vector<DesktopWindow>& w, uintptr_t exclude, Point p, int32_t rows) {
    // previous is the index of the frontmost visible window under the last row's point; the
    // top-level check runs on the first row and whenever that index changes, and when no row
    // qualifies the result is the start y plus rows.
    std::optional<size_t> previous;
    bool first = true;
    for (int32_t i = 0; i < rows; ++i, ++p.y) {
        std::optional<size_t> hit;
        for (size_t k = 0; k < w.size() && !hit; ++k)
            if (w[k].visible && Contains(w[k].rect, p)) hit = k;
        if (first || hit != previous) {
            auto top = TopLevelWindowAt(w, p);
            if (top && w[*top].id != exclude && IsOnTopEdge(w, *top, p, 0)) return p.y;
        }
        previous = hit;
        first = false;
    }
    return p.y;
}

TEST(Movement, LandingEdgeSearchAgreesWithTheRowByRowRule) {
    std::mt19937 random(11);
    // The fixed seed makes a failure repeat; every third desktop may contain menus, and about a
    // quarter of runs exclude one window id.
    for (int desktop = 0; desktop < 300; ++desktop) {
        std::vector<DesktopWindow> w;
        const int count = 1 + int(random() % 40);
        for (int i = 0; i < count; ++i) {
            const int32_t left = int32_t(random() % 300), top = int32_t(random() % 300);
            w.push_back({uintptr_t(i + 1),
                         {left, top, left + 1 + int32_t(random() % 200), top + 1 + int32_t(random() % 200)},
                         random() % 8 != 0,
                         desktop % 3 == 0 && random() % 10 == 0});
        }
        const uintptr_t exclude = random() % 4 == 0 ? 1 + random() % uintptr_t(count) : 0;
        const Point start{int32_t(random() % 300), int32_t(random() % 200)};
        Point p = start;
        FindLandingEdge(w, exclude, p, 400);
        ASSERT_EQ(p.y, LandingRowByEveryRow(w, exclude, start, 400)) << "desktop " << desktop;
    }
}

TEST(Movement, OnTopOfWindowsFallsBouncesPacesAndFallsAgain) {
    Movement m;
    m.s.MovementMode = kMoveOnTopOfWindows;
    m.s.LandingBounce = 5;
    m.desk.windows = {Win(7, {0, 500, 600, 700})};
    m.me.bounds = {100, 0, 140, 60};
    int32_t peak = 0;
    for (int i = 0; i < 200 && m.s.StepY >= 0; ++i) {
        m.Tick();
        peak = std::max(peak, m.s.StepY);
    }
    ASSERT_LT(m.s.StepY, 0) << "never bounced";
    EXPECT_EQ(m.me.bounds.bottom, 500);
    // The rebound is LandingBounce tenths of the fastest fall, plus one, upward: a peak of 30
    // would give -(150 / 10) - 1 = -16.
    EXPECT_EQ(m.s.StepY, -(5 * peak / 10) - 1);
    for (int i = 0; i < 400 && m.s.PerchPhase != 2; ++i) m.Tick();
    ASSERT_EQ(m.s.PerchPhase, 2);
    EXPECT_EQ(m.s.PerchWindow, 7u);
    const int32_t left = m.me.bounds.left;
    m.Tick();
    EXPECT_EQ(std::abs(m.me.bounds.left - left), 1); // pacing one pixel a tick
    // Once the window under it moves, the perch is lost and phase 1 starts falling again, landing
    // on the new top at 600.
    m.desk.windows[0].rect = {0, 600, 600, 700};     // the window moves away
    m.Tick();
    EXPECT_EQ(m.s.PerchPhase, 1);
    for (int i = 0; i < 400 && m.s.PerchPhase != 2; ++i) m.Tick();
    EXPECT_EQ(m.me.bounds.bottom, 600); // and it lands on the new top
}

TEST(Movement, WithoutBounceTheFirstTouchLands) {
    Movement m;
    m.s.MovementMode = kMoveOnTopOfWindows;
    m.s.LandingBounce = 0;
    m.desk.windows = {Win(7, {0, 300, 600, 700})};
    m.me.bounds = {100, 0, 140, 60};
    // With a bounce of 0, the first touch of the top at 300 perches at once.
    for (int i = 0; i < 200 && m.s.PerchPhase != 2; ++i) m.Tick();
    EXPECT_EQ(m.s.PerchPhase, 2);
    EXPECT_EQ(m.me.bounds.bottom, 300);
}

TEST(Drag, ShortMovesStayClicksAndAThrowStartsAGlide) {
    MovementState movement;
    movement.MovementMode = kMoveThrowing;
    DragState s;
    s.DragVar = "dragging";
    s.DragKey = 68;
    WindowDrag drag(s, movement);
    FakeCharacter me;
    drag.Arm({200, 200});
    // A move of 7 by 7 from the armed point stays below the threshold, so nothing is sent and the
    // window stays put.
    me.cursor = {207, 193};
    drag.Step(me);
    EXPECT_TRUE(me.told.empty());
    EXPECT_EQ(me.bounds.left, 100);

    me.cursor = {210, 200}; // past the threshold: notified, not yet moved
    drag.Step(me);
    EXPECT_EQ(me.bounds.left, 100);
    me.cursor = {310, 200};
    drag.Step(me);
    // The position follows the cursor's total offset from the armed point: 310 - 200 = 110 is
    // added to left 100.
    EXPECT_EQ(me.bounds.left, 210);
    me.button = false;
    drag.Step(me);
    // On release in throwing mode, the 110 pixels moved in the last step become the horizontal
    // throw speed.
    EXPECT_EQ(movement.ThrowVX, 110);
    EXPECT_EQ(movement.ThrowVY, 0);
    EXPECT_FALSE(s.DragArmed);
    // Each step past the threshold with the button down sends the variable and key pair again; the
    // release sends the 0 and the key-up.
    EXPECT_EQ(me.told,
              (std::vector<std::string>{"dragging=1", "down 68", "dragging=1", "down 68", "dragging=0", "up 68"}));
}

} // namespace
} // namespace ax
