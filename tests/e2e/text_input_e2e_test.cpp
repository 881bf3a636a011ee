// An input field in a packed runtime: clicked and typed into with synthetic
// input, its bound variable read back through the control by a window
// command that takes a variable name for its number.
#include <gtest/gtest.h>

#include <windows.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

// A bordered input field bound to "px" over the top of the movie; every
// second frame moves the window to x = px (the runtime asks the control for
// the variable's value), y = 150.
std::vector<uint8_t> InputMovie() {
    Movie m(200, 60, 12, 6);
    EditTextSpec e;
    e.x = 0, e.y = 0, e.w = 200, e.h = 40;
    e.fontClass = "_sans";
    e.sizePx = 16;
    e.border = true;
    e.variable = "px";
    m.Place(1, m.DefineEditText(e), {}, "input");
    m.ShowFrame();
    m.Action(Actions().FSCommand("fas.win.setxy", "px,150")).ShowFrame();
    return m.Bytes();
}

void Key(BYTE vk) {
    ::keybd_event(vk, 0, 0, 0);
    Pump(60);
    ::keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    Pump(60);
}

TEST(TextInputTest, TypedDigitsReachTheBoundVariable) {
    RemoveRuntimeFolders();
    ProjectSettings s = CharacterSettings("AxE2EText");
    s.SetTransparentColorOverride(kNoColourOverride);
    PackedRuntime packed({{"movie.swf", InputMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(1500);
    ASSERT_EQ(WindowBounds(w).left, 0); // px is empty: 0
    ::SetCursorPos(40, 170);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump(100);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(300);
    for (BYTE vk : {'3', '2', '1'}) Key(vk);
    Pump(1000);
    EXPECT_EQ(WindowBounds(w).left, 321);
    EXPECT_EQ(WindowBounds(w).top, 150);
    run.Close();
    RemoveRuntimeFolders();
}

} // namespace
} // namespace ax::e2e
