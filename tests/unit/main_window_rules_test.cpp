/*
 * Tests window rules that work on plain values: the answer to a registered message, limits on a
 * sizing drag, the movie's laid-out size and its centring, the frame timer period, key message
 * rewriting and project-controlled Ctrl shortcuts. Each function takes its inputs as arguments and
 * returns a result, so every test only builds inputs and compares outputs.
 */
#include <gtest/gtest.h>

#include "window/main_window_rules.h"

namespace ax {
namespace {

TEST(RegisteredMessage, AnswersIdentificationAndCorners) {
    // With wParam 1, lParam 0 to 3 selects left, right, top and bottom in that order (10, 410, 20,
    // 320), not the Rect member order; any other lParam or wParam gives -1.
    const Rect area{10, 20, 410, 320};
    struct Case {
        uintptr_t wParam;
        intptr_t lParam;
        int32_t answer;
    } cases[] = {{0, 0, kIdentificationCode},
                 {0, 12345, kIdentificationCode},
                 {1, 0, 10},
                 {1, 1, 410},
                 {1, 2, 20},
                 {1, 3, 320},
                 {1, 4, -1},
                 {1, -1, -1},
                 {5, -5, -1},
                 {2, 0, -1}};
    for (auto c : cases)
        EXPECT_EQ(RegisteredMessageAnswer(c.wParam, c.lParam, area), c.answer) << c.wParam << "," << c.lParam;
}

// The current window 100,100,508,430 is 408 x 330, which is exactly the 400 x 300 movie plus 8 x
// 30 of frame, so an undragged window already has the movie's shape.
SizingInput Drag(int edge, Rect proposed, bool keepAspect) {
    SizingInput in;
    in.edge = edge;
    in.proposed = proposed;
    in.keepAspect = keepAspect;
    in.movie = {400, 300};
    in.frameExtra = {8, 30};
    in.maxWindow = {1024, 768};
    in.current = {100, 100, 508, 430};
    return in;
}

TEST(Sizing, ClampsToMinimumAndDesktop) {
    // Edge 8 drags down to 20 x 10 and is raised to 70 x 40; edge 4 pulls far out and the anchored
    // bottom-right corner holds the size at 1024 x 768; a 200 x 20 drag on edge 2 is already
    // within bounds.
    EXPECT_EQ(ConstrainSizing(Drag(8, {100, 100, 120, 110}, false)), (Rect{100, 100, 170, 140}));
    EXPECT_EQ(ConstrainSizing(Drag(4, {-2000, -2000, 508, 430}, false)), (Rect{508 - 1024, 430 - 768, 508, 430}));
    EXPECT_EQ(ConstrainSizing(Drag(2, {100, 100, 300, 120}, false)), (Rect{100, 100, 300, 120}));
}

TEST(Sizing, CornerDragKeepsTheMovieShape) {
    // The three proposals are too wide, too tall and below the minimum, and each must come back
    // 4:3 with its top-left corner unmoved.
    for (Rect proposed : {Rect{100, 100, 900, 430}, Rect{100, 100, 520, 700}, Rect{100, 100, 110, 105}}) {
        SizingInput in = Drag(8, proposed, true);
        in.cursorX = proposed.right;
        in.cursorY = proposed.bottom;
        Rect r = ConstrainSizing(in);
        SCOPED_TRACE(testing::Message() << proposed.right << "x" << proposed.bottom);
        EXPECT_GE(r.Width(), kMinWindowWidth);
        EXPECT_GE(r.Height(), kMinWindowHeight);
        // Movie area keeps 4:3 within a pixel.
        EXPECT_NEAR(double(r.Width() - 8) / (r.Height() - 30), 4.0 / 3.0, 0.02);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 100);
    }
}

// Every edge with the aspect kept, and both orders at each corner: the
// cursor's distances from the window's current corner pick which dimension
// is derived first. Movie 400 x 300, frame extra 8 x 30, window at
// (100, 100, 508, 430).
TEST(Sizing, EveryEdgeKeepsTheAspectInTheOrderTheCursorPicks) {
    // Worked case "right edge widened": width 600 leaves a 592 movie, 592 * 3 / 4 = 444, plus 30
    // gives height 474, so bottom = 574. Top-left from (60, 0): the cursor is 40 from the left but
    // 100 from the top, so width 448 is kept and the height is derived as (448 - 8) * 3 / 4 + 30 =
    // 360, giving top = 430 - 360 = 70.
    struct Case {
        int edge;
        Rect proposed;
        int32_t cursorX, cursorY;
        Rect expected;
        const char* what;
    } cases[] = {
        {1, {0, 100, 508, 430}, 0, 250, {0, 100, 508, 505}, "left edge widened"},
        {2, {100, 100, 700, 430}, 700, 250, {100, 100, 700, 574}, "right edge widened"},
        {3, {100, 0, 508, 430}, 300, 0, {100, 0, 641, 430}, "top edge raised"},
        {6, {100, 100, 508, 600}, 300, 600, {100, 100, 735, 600}, "bottom edge lowered"},
        {4, {60, 0, 508, 430}, 60, 0, {60, 70, 508, 430}, "top-left, cursor nearer horizontally: height first"},
        {4, {0, 60, 508, 430}, 0, 60, {47, 60, 508, 430}, "top-left, cursor nearer vertically: width first"},
        {5, {100, 0, 560, 430}, 560, 0, {100, 61, 560, 430}, "top-right, height first"},
        {5, {100, 60, 700, 430}, 700, 60, {100, 60, 561, 430}, "top-right, width first"},
        {7, {60, 100, 508, 700}, 60, 700, {60, 100, 508, 460}, "bottom-left, height first"},
        {7, {0, 100, 508, 470}, 0, 470, {47, 100, 508, 470}, "bottom-left, width first"},
        {8, {100, 100, 560, 700}, 560, 700, {100, 100, 560, 469}, "bottom-right, height first"},
        {8, {100, 100, 700, 470}, 700, 470, {100, 100, 561, 470}, "bottom-right, width first"},
        {8, {100, 100, 2000, 2000}, 2000, 2000, {100, 100, 1092, 868}, "bottom-right clamped by the desktop"},
        {1, {500, 100, 508, 430}, 500, 250, {438, 100, 508, 177}, "left edge to nothing: minimum width"},
    };
    // In the clamped case height is held to 768, its movie 738 gives width 738 * 4 / 3 + 8 = 992,
    // so right = 1092.
    for (const auto& c : cases) {
        SizingInput in = Drag(c.edge, c.proposed, true);
        in.cursorX = c.cursorX;
        in.cursorY = c.cursorY;
        EXPECT_EQ(ConstrainSizing(in), c.expected) << c.what;
    }
}

TEST(Sizing, DockedBarKeepsItsThickness) {
    // Docked, the result takes the dock's 1024 x 48 at the proposed origin and ignores the
    // 200-pixel drag and the aspect flag.
    SizingInput in = Drag(6, {0, 0, 1024, 200}, true);
    in.docked = true;
    in.dock = {1024, 48};
    EXPECT_EQ(ConstrainSizing(in), (Rect{0, 0, 1024, 48}));
}

TEST(MovieLayout, AspectAndCentring) {
    // 800 x 300 is limited by height: 300 * 4 / 3 = 400 wide. 400 x 600 is limited by width,
    // giving a height of 300.
    EXPECT_EQ(MovieLayoutSize(800, 300, true, {400, 300}), (Size{400, 300}));
    EXPECT_EQ(MovieLayoutSize(400, 600, true, {400, 300}), (Size{400, 300}));
    EXPECT_EQ(MovieLayoutSize(401, 301, true, {400, 300}), (Size{401, 301})); // height recomputed: 300.75 rounds to 301
    EXPECT_EQ(MovieLayoutSize(800, 600, true, {400, 300}), (Size{800, 600}));
    EXPECT_EQ(MovieLayoutSize(800, 300, false, {400, 300}), (Size{800, 300}));
    EXPECT_EQ(MovieLayoutSize(5, 2, true, {2, 1}), (Size{4, 2})); // 2 * 2.0
    EXPECT_EQ(MovieLayoutSize(3, 5, true, {2, 1}), (Size{3, 2})); // 1.5 rounds to even
    // The start is offset + (space - content) / 2 = 10 + 25 = 35; content larger than the space
    // starts at the offset itself.
    EXPECT_EQ(CentredStart(10, 100, 50), 35);
    EXPECT_EQ(CentredStart(10, 100, 150), 10);
}

TEST(FrameTimer, PeriodIsTheWholeMillisecondsOfAFrame) {
    EXPECT_EQ(AtlTimerPeriodMs(24.0f), 41u); // 41.67 truncated
    EXPECT_EQ(AtlTimerPeriodMs(12.0f), 83u); // the rate of old movies
    // 0x1800 / 256 equals 24.0, so the period matches the first case.
    EXPECT_EQ(AtlTimerPeriodMs(0x1800 / 256.0f), 41u);
    EXPECT_EQ(AtlTimerPeriodMs(0.0f), 1000u); // a stored rate of 0
}

TEST(KeysForTheMovie, SystemKeysWithoutAltBecomeOrdinaryKeys) {
    const intptr_t bit29 = intptr_t(1) << 29, bit25 = intptr_t(1) << 25;
    // Without Alt held, 0x104 drops to 0x100 and bit 29 is cleared; with Alt held, bit 29 is set
    // and the message is kept.
    EXPECT_EQ(RewriteSystemKey(0x104, bit29, false).message, 0x100u); // F10 alone
    EXPECT_EQ(RewriteSystemKey(0x104, bit29, false).lParam, 0);
    EXPECT_EQ(RewriteSystemKey(0x106, 0, true).lParam, bit29); // Alt held
    EXPECT_EQ(RewriteSystemKey(0x106, 0, true).message, 0x106u);
    EXPECT_EQ(RewriteSystemKey(0x105, bit25, false).message, 0x105u); // bit 25 set: untouched
    EXPECT_EQ(RewriteSystemKey(0x100, 0, false).message, 0x100u);
    // Control characters 3 and 22 map to edit commands; a printable letter maps to none.
    EXPECT_EQ(EditCommandForChar(3), 0xE122u);
    EXPECT_EQ(EditCommandForChar(22), 0xE125u);
    EXPECT_EQ(EditCommandForChar('c'), std::nullopt);
}

TEST(KeysForTheMovie, CtrlShortcutsWorkOnlyWhenTheProjectListsThem) {
    ProjectSettings s;
    // Only the first count entries are consulted, so 20039 at index 2 is ignored, and a negative
    // count allows nothing at all.
    s.SetShortcutCommandCount(2);
    s.SetShortcutCommands(0, 20007);
    s.SetShortcutCommands(1, 20025);
    s.SetShortcutCommands(2, 20039); // beyond the count
    EXPECT_EQ(ShortcutCommand('Q'), 20007);
    EXPECT_TRUE(ShortcutAllowed(s, *ShortcutCommand('Q')));
    EXPECT_TRUE(ShortcutAllowed(s, *ShortcutCommand('R')));
    EXPECT_FALSE(ShortcutAllowed(s, *ShortcutCommand(0x0D)));
    EXPECT_EQ(ShortcutCommand('Z'), std::nullopt);
    s.SetShortcutCommandCount(-5); // a damaged count lists nothing
    EXPECT_FALSE(ShortcutAllowed(s, 20007));
}

} // namespace
} // namespace ax
