/*
 * Tests the docking bar against a fake shell that records its calls as strings. The cases cover
 * which screen edge a moved window is offered, then what committing does: sizing the window to the
 * bar's thickness, pressing and releasing the notification key around the edge variable, and
 * giving the strip back when the window floats again. The last case checks that always-on-top
 * without keeping the work area docks against the whole screen and sends the shell nothing but
 * variables.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_bar.h"

namespace ax {
namespace {

// QueryPos and SetPos hand the rectangle back unchanged, so the bar's own geometry ends up in
// window. The work area is 700 tall against a screen of 740, so a test can tell which one a docked
// window was sized to.
struct FakeShell : AppBarShell {
    Rect window{300, 300, 400, 380};
    Rect work{0, 0, 1000, 700};
    std::vector<std::string> calls;
    void New() override { calls.push_back("new"); }
    void Remove() override { calls.push_back("remove"); }
    Rect QueryPos(uint8_t edge, const Rect& r) override {
        calls.push_back("query " + std::to_string(edge));
        return r;
    }
    Rect SetPos(uint8_t edge, const Rect& r) override {
        calls.push_back("set " + std::to_string(edge));
        return r;
    }
    void Activate() override {}
    void WindowPosChanged() override {}
    Rect Screen() override { return {0, 0, 1000, 740}; }
    Rect WorkArea() override { return work; }
    Rect WindowBounds() override { return window; }
    void SetWindowBounds(const Rect& r) override { window = r; }
    void SetVariable(const std::string& name, const std::string& value) override {
        calls.push_back("var " + name + "=" + value);
    }
    void SendKey(bool down, int32_t key) override { calls.push_back((down ? "down " : "up ") + std::to_string(key)); }
};

// Left, right and top may be docked to but not bottom, at a thickness of 50. Docking is marked
// active and the floating rectangle starts as the shell's window.
struct Bar {
    FakeShell shell;
    ProjectSettings settings;
    int32_t alwaysOnTop = 0;
    DesktopBarState state;
    DesktopBar bar{state, settings, alwaysOnTop};
    Bar() {
        settings.SetDockLeft(1);
        settings.SetDockRight(1);
        settings.SetDockTop(1);
        settings.SetDockThickness(50);
        bar.InitDocking(shell);
        state.DockActive = true;
        state.FloatRect = shell.window;
    }
};

// The window edge may be up to 20 pixels from the screen edge or past it. When two edges are
// equally near, top wins unless the bar is already docked at the other one, and a near edge that
// is not allowed gives floating.
TEST(DesktopBar, TheNearestAllowedEdgeWithinTwentyPixelsIsProposed) {
    struct Case {
        Rect window;
        uint8_t dockedAt;
        uint8_t expected;
        const char* what;
    } cases[] = {
        {{300, 300, 400, 380}, kEdgeFloating, kEdgeFloating, "inside"},
        {{15, 300, 115, 380}, kEdgeFloating, kEdgeLeft, "15 from the left"},
        {{10, 5, 110, 85}, kEdgeFloating, kEdgeTop, "top nearer than left"},
        {{5, 5, 105, 85}, kEdgeFloating, kEdgeTop, "a tie: the side wins only when docked there"},
        {{5, 5, 105, 85}, kEdgeLeft, kEdgeLeft, "a tie while docked left"},
        {{300, 650, 400, 730}, kEdgeFloating, kEdgeFloating, "bottom not allowed"},
        {{-30, 300, 70, 380}, kEdgeFloating, kEdgeLeft, "past the edge"},
        {{890, 300, 990, 380}, kEdgeFloating, kEdgeRight, "10 from the right"},
    };
    for (const auto& c : cases) {
        // A fresh Bar for each case; DockEdge is set to where the bar is already docked, which
        // decides ties.
        Bar b;
        b.shell.window = c.window;
        b.state.DockEdge = c.dockedAt;
        EXPECT_EQ(b.bar.ProposeDockEdge(b.shell, b.state.DockAllowed), c.expected) << c.what;
    }
}

TEST(DesktopBar, CommittingDocksNotifiesAndFloatingGivesTheStripBack) {
    Bar b;
    b.state.DockVar = "edge";
    b.state.DockKey = 68;
    b.shell.window = {12, 300, 112, 380};
    // Each commit follows ResetDockDrag and ProposeFromHere, so the edge committed is the one
    // proposed from the current window.
    b.bar.ResetDockDrag();
    b.bar.ProposeFromHere(b.shell);
    // Cleared so only the commit's own calls are checked: the key goes down first, the edge
    // variable gets 0 for left, and the key comes up last.
    b.shell.calls.clear();
    b.bar.CommitDockEdge(b.shell);
    EXPECT_EQ(b.state.DockEdge, kEdgeLeft);
    EXPECT_EQ(b.shell.window, (Rect{0, 0, 50, 700})); // the thickness over the whole work-area height
    EXPECT_EQ(b.shell.calls.front(), "down 68");
    EXPECT_EQ(b.shell.calls[1], "var edge=0");
    EXPECT_EQ(b.shell.calls.back(), "up 68");

    // Dragged off: the floating size comes back where the window was left.
    b.shell.window = {400, 200, 450, 900};
    // The 50 x 700 strip now lies far from any edge, so it floats. FloatRect keeps its earlier 100
    // x 80 size at the window's new corner, 400,200 to 500,280, and the shell is told to remove
    // the bar.
    b.bar.ResetDockDrag();
    b.bar.ProposeFromHere(b.shell);
    b.shell.calls.clear();
    b.bar.CommitDockEdge(b.shell);
    EXPECT_EQ(b.state.DockEdge, kEdgeFloating);
    EXPECT_EQ(b.state.FloatRect, (Rect{400, 200, 500, 280}));
    EXPECT_NE(std::find(b.shell.calls.begin(), b.shell.calls.end(), "remove"), b.shell.calls.end());
}

TEST(DesktopBar, OverAllWindowsWithoutReservingNothingIsToldToTheShell) {
    Bar b;
    // With the bar over all windows and not reserving space, the left dock covers the full 740 of
    // the screen instead of the work area's 700, and any call recorded is a variable set, never an
    // appbar message.
    b.alwaysOnTop = 1; // and KeepInWorkArea 0
    b.shell.calls.clear();
    b.shell.window = {5, 300, 105, 380};
    b.bar.ProposeFromHere(b.shell);
    b.bar.CommitDockEdge(b.shell);
    EXPECT_EQ(b.shell.window, (Rect{0, 0, 50, 740})); // against the whole screen
    for (const auto& call : b.shell.calls) EXPECT_TRUE(call.rfind("var", 0) == 0) << call;
}

} // namespace
} // namespace ax
