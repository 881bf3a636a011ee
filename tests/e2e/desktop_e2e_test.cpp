// The character on the desktop: the movie's window commands, the movement
// modes and the mouse drag, observed from outside the runtime.
#include <gtest/gtest.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

void Pump(DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 10) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        ::Sleep(10);
    }
}

RECT Bounds(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

// A movie that runs `script` on its second frame (the first plays while the
// runtime still starts), then shows green when the movie variables hold the
// expected values, red otherwise.
std::vector<uint8_t> ScriptMovie(const Actions& script, const std::vector<std::pair<std::string, std::string>>& expect) {
    Movie m(100, 80, 12, 6);
    Shape red, green;
    red.Rect(0, 0, 100, 80, red.SolidFill({220, 0, 0}));
    green.Rect(0, 0, 100, 80, green.SolidFill({0, 200, 0}));
    const uint16_t redId = m.DefineShape(red), greenId = m.DefineShape(green);
    Actions check;
    check.Push("");
    for (const auto& [name, value] : expect) check.Push(name).GetVariable().StringAdd().Push("|").StringAdd();
    std::string wanted;
    for (const auto& [name, value] : expect) wanted += value + "|";
    check.Push(wanted).StringEquals().If("match").Stop().Jump("end");
    check.Label("match").GotoFrame(3).Stop().Label("end");
    m.Place(1, redId).ShowFrame();
    m.Action(script).ShowFrame();
    m.Action(check).ShowFrame();
    m.Remove(1).Place(1, greenId).ShowFrame();
    return m.Bytes();
}

COLORREF ScreenPixel(int x, int y) {
    WindowDC screen(nullptr);
    return ::GetPixel(screen.get(), x, y) & 0xFFFFFF;
}

class DesktopTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    static ProjectSettings Character() {
        ProjectSettings s;
        s.SetInstanceName("AxE2EDesktop");
        s.SetBorderless(1);
        s.SetUseLayeredWindow(1);
        s.SetPlayAtStart(1);
        s.SetWindowLeft(200);
        s.SetWindowTop(150);
        s.SetMouseInteractionPolicy(1);
        s.SetKeyboardInteractionPolicy(1);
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
        .FSCommand("fas.win.ontop", "true")
        .FSCommand("exec", "tcommand:setcaption:Walking Creature");
    ProjectSettings s = Character();
    PackedRuntime packed({{"movie.swf", ScriptMovie(script, {{"l", "300"}, {"t", "200"}, {"r", "450"}, {"b", "320"},
                                                             {"ok", "1"}, {"wl", "0"}}),
                           kTagMainMovie}},
                         &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(1500);
    const RECT r = Bounds(w);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 450);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_TRUE(::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    char caption[64] = {};
    ::GetWindowTextA(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "Walking Creature");
    const COLORREF c = ScreenPixel(r.left + 75, r.top + 60);
    EXPECT_GT(GetGValue(c), 150) << std::hex << c; // the movie saw the right numbers
    EXPECT_LT(GetRValue(c), 80) << std::hex << c;
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(DesktopTest, MoveRequestsTakeEffectWithTheNextFrame) {
    Actions script;
    script.FSCommand("moveplayerto", "50,60").FSCommand("moveplayerby", "5,5");
    ProjectSettings s = Character();
    PackedRuntime packed({{"movie.swf", ScriptMovie(script, {}), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    Pump(1000);
    const RECT r = Bounds(w);
    // "by" measures from where the window is when it comes: the first move
    // is still pending then, so the later target wins.
    EXPECT_EQ(r.left, 205);
    EXPECT_EQ(r.top, 155);
    EXPECT_EQ(run.Close(), 0u);
}

} // namespace
} // namespace ax::e2e
