// The character's context menu: a right click shows the runtime's items, the
// project's extra lines and an item the movie added (first); choosing that
// item tells the movie, which shows the caption it got in the window's title.
#include <gtest/gtest.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

std::vector<uint8_t> MenuMovie() {
    Movie m(100, 80, 12, 8);
    Shape box;
    box.Rect(0, 0, 100, 80, box.SolidFill({200, 120, 40}));
    const uint16_t boxId = m.DefineShape(box);
    Actions first;
    first.FSCommand("addmenuitems", "Feed me").FSCommand("setmenunotification", "65,chosen");
    m.Place(1, boxId).Action(first).ShowFrame();
    Actions show;
    show.Push("FSCommand:exec").Push("t:setcaption:chosen=").Push("chosen").GetVariable().StringAdd().GetUrl2(0);
    m.Action(show).ShowFrame();
    return m.Bytes();
}

// Whether a popup menu is on screen. (Wine keeps menus per process, so
// their items cannot be read from here; the unit tests check them.)
bool MenuOnScreen() {
    for (int i = 0; i < 50; ++i) {
        HWND popup = ::FindWindowA("#32768", nullptr);
        if (popup && ::IsWindowVisible(popup)) return true;
        Pump(100);
    }
    return false;
}

TEST(MenusTest, ContextMenuOffersTheMoviesItemAndTellsTheMovie) {
    RemoveRuntimeFolders();
    ProjectSettings s = CharacterSettings("AxE2EMenus");
    s.SetExtraMenuLines("Visit us");
    s.SetMenuItemClose(1);
    s.SetMenuTextClose("Close");
    s.SetMenuItemAlwaysOnTop(1);
    s.SetMenuTextAlwaysOnTop("Always on top");
    PackedRuntime packed({{"movie.swf", MenuMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(800);
    const RECT r = WindowBounds(w);
    ::PostMessageA(w, WM_CONTEXTMENU, WPARAM(w), MAKELPARAM(r.left + 20, r.top + 20));
    ASSERT_TRUE(MenuOnScreen());
    // The movie's item comes first: down to it and Enter.
    for (UINT key : {VK_DOWN, VK_RETURN}) {
        ::keybd_event(BYTE(key), 0, 0, 0);
        ::keybd_event(BYTE(key), 0, KEYEVENTF_KEYUP, 0);
        Pump(150);
    }
    char caption[64] = {};
    for (int i = 0; i < 40 && std::string(caption) != "chosen=Feed me"; ++i) {
        Pump(100);
        ::GetWindowTextA(w, caption, sizeof caption);
    }
    EXPECT_STREQ(caption, "chosen=Feed me");
    run.Close();
    RemoveRuntimeFolders();
}

} // namespace
} // namespace ax::e2e
