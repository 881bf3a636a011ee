// Actions through the engine: variables and paths, arithmetic and strings,
// branches, frame control, FSCommand through GetURL, properties, buttons
// driven by mouse and keys, and host calls.
#include <gtest/gtest.h>

#include "engine/player_diagnostics.h"
#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;
using swfgen::Actions;

// Builds a 100x100 movie at the given version whose one frame runs the actions. It ticks once, so
// they have run before the caller reads variables or diagnostics.
std::unique_ptr<MoviePlayer> OneFrame(const Actions& a, int version = 6) {
    swfgen::Movie m(100, 100, 12, version);
    m.Action(a);
    m.ShowFrame();
    auto p = Load(m);
    p->Tick();
    return p;
}

TEST(Actions, ExpressionsLeaveTheExpectedValue) {
    struct Case {
        const char* name;
        Actions code; // leaves one value on the stack, stored into r
        const char* expect;
        int version = 6;
    };
    // Cases marked 4 run as SWF 4, where the same opcodes give 1 rather than true for a comparison
    // and #ERROR# for a division by zero. The rest run as SWF 6.
    std::vector<Case> cases = {
        {"add", Actions().PushInt(2).PushInt(3).Add(), "5"},
        {"subtract", Actions().Push(10.5).PushInt(3).Subtract(), "7.5"},
        {"multiply", Actions().PushInt(6).PushFloat(0.5f).Multiply(), "3"},
        {"divide", Actions().PushInt(1).PushInt(4).Divide(), "0.25"},
        {"swf4 divide by zero", Actions().PushInt(1).PushInt(0).Divide(), "#ERROR#", 4},
        {"numeric strings", Actions().Push("12").Push("30").Add(), "42"},
        {"equals", Actions().Push("3").PushInt(3).Equals(), "true"},
        {"swf4 booleans are numbers", Actions().PushInt(1).PushInt(2).Less(), "1", 4},
        {"less", Actions().PushInt(2).PushInt(1).Less(), "false"},
        {"and/or/not", Actions().PushInt(1).PushInt(0).Or().PushInt(1).And().Not(), "false"},
        {"string add", Actions().Push("ab").Push("cd").StringAdd(), "abcd"},
        {"string equals", Actions().Push("ab").Push("ab").StringEquals(), "true"},
        {"string length", Actions().Push("hello").StringLength(), "5"},
        {"substring", Actions().Push("desktop").PushInt(2).PushInt(3).StringExtract(), "esk"},
        {"to integer", Actions().Push(-7.9).ToInteger(), "-7"},
        {"add2 concatenates strings", Actions().Push("n=").PushInt(4).Add2(), "n=4"},
        {"add2 adds numbers", Actions().PushInt(4).PushBool(true).Add2(), "5"},
        {"typed pushes", Actions().PushNull().PushUndefined().Equals2(), "true"},
        {"constant pool", Actions().ConstantPool({"zero", "one"}).PushConstant(1), "one"},
        {"increment", Actions().PushInt(41).Increment(), "42"},
        {"register", Actions().PushInt(9).Op(0x87, {1}).Pop().PushRegister(1), "9"},
    };
    for (auto& c : cases) {
        // r = <the case's code>: the encoded case sits between the push of
        // the name and SetVariable.
        std::vector<uint8_t> code = Actions().Push("r").Bytes();
        // The trailing byte of each encoding is dropped, here and from the case body below, so the
        // bytes run on. Then 0x1D (SetVariable) stores the case's value under "r", and the final 0
        // ends the action list.
        code.pop_back();
        auto body = c.code.Bytes();
        code.insert(code.end(), body.begin(), body.end() - 1);
        code.push_back(0x1D);
        code.push_back(0);
        swfgen::Movie m(10, 10, 12, c.version);
        // Tag 12 is DoAction, so the hand-built bytes run as the frame's actions.
        m.Tag(12, code);
        m.ShowFrame();
        auto p = Load(m);
        p->Tick();
        EXPECT_EQ(p->GetVariable("r"), c.expect) << c.name;
    }
}

TEST(Actions, BranchesLoop) {
    // i = 0; s = 0; while (i < 10) { i++; s += i; }
    Actions a;
    a.Set("i", "0").Set("s", "0");
    // The loop exits once i is no longer below 10. Because i is incremented before it is added, s
    // sums 1 through 10, which is 55.
    a.Label("top").Push("i").GetVariable().PushInt(10).Less().Not().If("done");
    a.Push("i").Push("i").GetVariable().Increment().SetVariable();
    a.Push("s").Push("s").GetVariable().Push("i").GetVariable().Add().SetVariable();
    a.Jump("top").Label("done");
    auto p = OneFrame(a);
    EXPECT_EQ(p->GetVariable("s"), "55");
}

TEST(Actions, RunawayLoopIsAbandonedAndReported) {
    Actions a;
    // The jump to its own label never ends. The assignment before it survives the abandonment, and
    // the first problem reported names the action limit.
    a.Set("before", "1").Label("x").Jump("x");
    auto p = OneFrame(a);
    EXPECT_EQ(p->GetVariable("before"), "1");
    auto d = Diagnose(*p);
    ASSERT_FALSE(d.problems.empty());
    EXPECT_NE(d.problems[0].find("action limit"), std::string::npos);
}

TEST(Actions, HugeCountsFromTheFileCostNothing) {
    // InitArray of 2^31-1 elements in an endless loop: bounded by the stack
    // it has, and by the step's object cap or action budget.
    Actions a;
    // 0x42 is InitArray and 0x43 is InitObject, each given a count of 2^31-1 with nothing else on
    // the stack. The message only has to end in "limit reached", whichever cap stops the loop
    // first.
    a.Label("x").PushInt(0x7fffffff).Op(0x42).Pop().PushInt(0x7fffffff).Op(0x43).Pop().Jump("x");
    auto p = OneFrame(a);
    // A second tick runs the movie again after the abandoned step, and the player still answers.
    p->Tick();
    ASSERT_FALSE(Diagnose(*p).problems.empty());
    EXPECT_NE(Diagnose(*p).problems[0].find(" limit reached"), std::string::npos) << Diagnose(*p).problems[0];
}

TEST(Actions, FsCommandAndGetUrlReachTheHost) {
    Actions a;
    a.FSCommand("quit", "now").GetUrl("http://example.com/", "_blank");
    a.Push("FSCommand:fullscreen").Push("true").GetUrl2();
    a.Push("vars.txt").Push("/clip").GetUrl2(0xC1); // loadVariables with POST
    a.Push("traced").Trace();
    swfgen::Movie m(10, 10);
    m.Action(a);
    m.ShowFrame();
    auto p = Load(m);
    std::vector<std::pair<std::string, std::string>> urls;
    std::vector<std::string> traces;
    // The handlers are installed after Load but before the Tick that runs the frame, so they see
    // every call. The loadVariables call is not among the three URLs because it goes to the
    // engine.
    p->OnGetUrl = [&](const std::string& u, const std::string& t) { urls.emplace_back(u, t); };
    p->OnTrace = [&](const std::string& t) { traces.push_back(t); };
    p->Tick();
    ASSERT_EQ(urls.size(), 3u);
    EXPECT_EQ(urls[0], std::make_pair(std::string("FSCommand:quit"), std::string("now")));
    EXPECT_EQ(urls[1].first, "http://example.com/");
    EXPECT_EQ(urls[2], std::make_pair(std::string("FSCommand:fullscreen"), std::string("true")));
    EXPECT_EQ(traces, std::vector<std::string>{"traced"});
    // The load goes to the engine, which finds no clip to load into.
    ASSERT_EQ(Diagnose(*p).problems.size(), 1u);
    EXPECT_EQ(Diagnose(*p).problems[0], "actions: loadVariables into /clip, which is no clip");
}

TEST(Actions, VariablePathsReachNestedClips) {
    swfgen::Movie m(100, 100);
    swfgen::Timeline inner;
    // b sets its own variable, one on the root through the slash path "/:", and one on a through
    // _parent.
    inner.Action(Actions().Set("own", "inner").Set("/:fromInner", "yes").Set("_parent.viaParent", "ok"));
    inner.ShowFrame();
    uint16_t innerId = m.DefineSprite(inner);
    swfgen::Timeline outer;
    outer.Place(1, innerId, {}, "b");
    outer.ShowFrame();
    uint16_t outerId = m.DefineSprite(outer);
    m.Place(1, outerId, {}, "a");
    // The root writes two variables into b, by slash and by dot syntax, and one into a through
    // _root.
    m.Action(Actions().Set("/a/b:slash", "1").Set("a.b.dot", "2").Set("_root.a.rootDot", "3"));
    m.ShowFrame();
    auto p = Load(m);
    p->Tick();
    EXPECT_EQ(p->GetVariable("/a/b:own"), "inner");
    EXPECT_EQ(p->GetVariable("fromInner"), "yes");
    EXPECT_EQ(p->GetVariable("a.viaParent"), "ok");
    EXPECT_EQ(p->GetVariable("_root.a.b.slash"), "1");
    EXPECT_EQ(p->GetVariable("/a/b:dot"), "2");
    EXPECT_EQ(p->GetVariable("/a:rootDot"), "3");
    // A clip read as a value gives its dot target from _level0, while _target gives the slash
    // form. Unknown names and missing clips read as empty strings.
    EXPECT_EQ(p->GetVariable("a.b"), "_level0.a.b");
    EXPECT_EQ(p->GetVariable("a/b:_target"), "/a/b");
    EXPECT_EQ(p->GetVariable("nothing"), "");
    EXPECT_EQ(p->GetVariable("/missing:x"), "");
    // Host writes resolve through the same paths, including writes to a clip property such as _x.
    p->SetVariable("/a/b:fromHost", "hello");
    EXPECT_EQ(p->GetVariable("a.b.fromHost"), "hello");
    p->SetVariable("_root.a._x", "12");
    EXPECT_EQ(p->GetVariable("/a:_x"), "12");
}

// A host sets its start-up variables before the first frame, which sees them.
TEST(Actions, HostVariablesSetBeforeTheFirstFrameAreSeenByIt) {
    swfgen::Movie m(10, 10);
    m.Action(Actions().Push("copied").Push("preset").GetVariable().SetVariable());
    m.ShowFrame();
    auto p = Load(m);
    p->SetVariable("preset", "early");
    p->Tick();
    EXPECT_EQ(p->GetVariable("copied"), "early");
}

// A host starts a movie playing, as a control does on loading it; the first
// frame's own stop() still holds.
TEST(Actions, TheFirstFramesStopOutlastsTheHostsPlay) {
    swfgen::Movie m(10, 10);
    m.Action(Actions().Stop());
    m.ShowFrame();
    m.ShowFrame();
    auto p = Load(m);
    // Straight after Play and before any tick, IsPlaying is still false. The tick that runs frame
    // 0's stop then leaves the zero-based CurrentFrame at 0.
    p->Play();
    EXPECT_FALSE(p->IsPlaying());
    p->Tick();
    EXPECT_EQ(p->CurrentFrame(), 0u);
}

TEST(Actions, FrameControlAndLabels) {
    swfgen::Movie m(10, 10);
    m.Action(Actions().Set("seen", "0").Stop());
    m.ShowFrame();
    m.Action(Actions().Set("seen", "1"));
    m.ShowFrame();
    m.FrameLabel("jump");
    m.Action(Actions().Set("seen", "label").Stop());
    m.ShowFrame();
    m.Action(Actions().Set("seen", "3"));
    m.ShowFrame();
    auto p = Load(m);
    // Frame 0 stops itself, so two ticks leave the movie there. After Play, one tick reaches frame
    // 1 and runs its actions.
    p->Tick();
    p->Tick();
    EXPECT_EQ(p->CurrentFrame(), 0u);
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    p->Tick();
    EXPECT_EQ(p->GetVariable("seen"), "1");
    p->CallLabel("/", "jump"); // runs the frame's actions, stays on frame 1
    EXPECT_EQ(p->GetVariable("seen"), "label");
    EXPECT_EQ(p->CurrentFrame(), 1u);
    p->SetVariable("seen", "");
    // GotoLabel from an action, and GotoFrame2 with a frame number.
    swfgen::Movie m2(10, 10);
    // Frame 0 jumps to the label on frame index 2, whose actions set arrived and push 2.0 for
    // GotoFrame2. That number counts from 1, so it lands on index 1, and false leaves the movie
    // stopped.
    m2.Action(Actions().GotoLabel("jump"));
    m2.ShowFrame();
    m2.ShowFrame();
    m2.FrameLabel("jump");
    m2.Action(Actions().Set("arrived", "yes").Push(2.0).GotoFrame2(false));
    m2.ShowFrame();
    auto p2 = Load(m2);
    p2->Tick();
    EXPECT_EQ(p2->GetVariable("arrived"), "yes");
    EXPECT_EQ(p2->CurrentFrame(), 1u);
    EXPECT_FALSE(p2->IsPlaying());
}

TEST(Actions, PropertiesMoveClips) {
    swfgen::Movie m(100, 100);
    swfgen::Shape s;
    s.Rect(0, 0, 10, 10, s.SolidFill({255, 0, 0}));
    uint16_t box = m.DefineShape(s);
    swfgen::Timeline t;
    t.Place(1, box);
    t.ShowFrame();
    uint16_t clip = m.DefineSprite(t);
    m.Place(1, clip, {}, "box");
    Actions a;
    a.Push("box").PushInt(0).PushInt(50).SetProperty();             // _x = 50
    a.Push("box").PushInt(3).PushInt(200).SetProperty();            // _yscale = 200
    a.Push("w").Push("box").PushInt(8).GetProperty().SetVariable(); // _width
    m.Action(a);
    m.ShowFrame();
    auto p = Load(m);
    p->Tick();
    // The 10x10 box moves to x 50 and doubles in height, covering 50..60 by 0..20. So _width stays
    // 10, (55,15) is red, and (5,5), where the box began, is the sentinel.
    EXPECT_EQ(p->GetVariable("w"), "10");
    EXPECT_EQ(p->GetVariable("box._yscale"), "200");
    Canvas c = Render(*p, 100, 100);
    EXPECT_EQ(c.At(55, 15), 0xffff0000u);
    EXPECT_EQ(c.At(5, 5), Canvas::kSentinel);
}

struct ButtonMovie {
    std::unique_ptr<MoviePlayer> player;
    ButtonMovie() {
        swfgen::Movie m(100, 100);
        swfgen::Shape up, over, down;
        up.Rect(0, 0, 40, 40, up.SolidFill({255, 0, 0}));
        over.Rect(0, 0, 40, 40, over.SolidFill({0, 255, 0}));
        down.Rect(0, 0, 40, 40, down.SolidFill({0, 0, 255}));
        uint16_t upId = m.DefineShape(up), overId = m.DefineShape(over), downId = m.DefineShape(down);
        swfgen::Button b;
        // The states are red up, green over and blue down, each 40 by 40. The up shape also serves
        // as the hit area.
        b.Record(swfgen::Button::Up | swfgen::Button::Hit, upId, 1);
        b.Record(swfgen::Button::Over, overId, 1);
        b.Record(swfgen::Button::Down, downId, 1);
        b.OnMouse(swfgen::cond::Release, Actions().Set("clicked", "yes"));
        b.OnMouse(swfgen::cond::RollOver, Actions().Set("over", "yes"));
        b.OnKey('a', Actions().Set("key", "a"));
        b.OnKey(swfgen::key::Enter, Actions().FSCommand("enter", ""));
        b.OnKey(swfgen::key::Left, Actions().Set("key", "left"));
        // Placed at (30,30), the button contains the centre (50,50) but not (5,5) or (95,95),
        // which the tests use as outside points.
        m.Place(1, m.DefineButton2(b), swfgen::Matrix::Translate(30, 30));
        m.ShowFrame();
        player = Load(m);
        player->Tick();
    }
    // Samples the button's middle, so the tests can tell which state is drawn.
    uint32_t Centre() { return Render(*player, 100, 100).At(50, 50); }
};

TEST(Buttons, MouseDrivesStatesAndActions) {
    ButtonMovie b;
    MoviePlayer& p = *b.player;
    EXPECT_EQ(b.Centre(), 0xffff0000u);
    // A move outside leaves the button up. The move that enters it runs the RollOver actions and
    // shows the over state.
    p.Mouse(MouseEvent::Move, 5, 5);
    EXPECT_EQ(p.GetVariable("over"), "");
    p.Mouse(MouseEvent::Move, 50, 50);
    EXPECT_EQ(p.GetVariable("over"), "yes");
    EXPECT_EQ(b.Centre(), 0xff00ff00u);
    // Pressing shows the down state but does not click. Only the release inside runs the Release
    // actions, after which the button returns to over.
    p.Mouse(MouseEvent::LeftDown, 50, 50);
    EXPECT_EQ(b.Centre(), 0xff0000ffu);
    EXPECT_EQ(p.GetVariable("clicked"), "");
    p.Mouse(MouseEvent::LeftUp, 50, 50);
    EXPECT_EQ(p.GetVariable("clicked"), "yes");
    EXPECT_EQ(b.Centre(), 0xff00ff00u);
    p.SetVariable("clicked", "");
    // Pressed, dragged out and released outside: no click.
    p.Mouse(MouseEvent::LeftDown, 50, 50);
    p.Mouse(MouseEvent::Move, 95, 95);
    p.Mouse(MouseEvent::LeftUp, 95, 95);
    EXPECT_EQ(p.GetVariable("clicked"), "");
    EXPECT_EQ(b.Centre(), 0xffff0000u);
    p.Mouse(MouseEvent::Move, 50, 50);
    p.Mouse(MouseEvent::Leave, 0, 0);
    EXPECT_EQ(b.Centre(), 0xffff0000u);
}

TEST(Buttons, KeyPressConditionsRunTheirActions) {
    ButtonMovie b;
    MoviePlayer& p = *b.player;
    std::vector<std::string> commands;
    p.OnGetUrl = [&](const std::string& u, const std::string&) { commands.push_back(u); };
    // KeyDown takes a virtual key and a character. The 'a' condition matches the character, while
    // Left and Enter match by key code. 'B' has no condition, so key keeps its last value.
    p.KeyDown('A', 'a');
    EXPECT_EQ(p.GetVariable("key"), "a");
    p.KeyDown(0x25, 0); // VK_LEFT
    EXPECT_EQ(p.GetVariable("key"), "left");
    // Enter's FSCommand reaches the host as a GetUrl with the "FSCommand:" prefix.
    p.KeyDown(0x0D, 13);
    EXPECT_EQ(commands, std::vector<std::string>{"FSCommand:enter"});
    p.KeyDown('B', 'b');
    EXPECT_EQ(p.GetVariable("key"), "left");
}

} // namespace
} // namespace axplayer
