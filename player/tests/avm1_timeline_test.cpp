// ActionScript and the display list: clips placed again when a timeline
// goes back, clip events that follow loading and resizing, names resolved
// through the display list, and dragging.
#include <gtest/gtest.h>

#include "avm1_support.h"

namespace axplayer {
namespace {

using namespace test;
using namespace test::as;

constexpr uint32_t kLoad = 1u << 0;
constexpr uint32_t kData = 1u << 8;

// The root places "kid" (with an onClipEvent(load)) on frame 1 and removes
// it on frame 2; looping back rebuilds frame 1, and the rebuilt kid must
// keep its handler.
TEST(Avm1Timeline, ClipRebuiltByGoingBackKeepsItsClipEvents) {
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline kid;
    kid.ShowFrame();
    uint16_t kidId = m.DefineSprite(kid);
    m.PlaceWithEvents(1, kidId, {}, "kid", {{kLoad, "Push \"kid load\"\nTrace"}});
    m.ShowFrame();
    m.Remove(1);
    m.ShowFrame();
    m.Script("Push 1\nGotoFrame2 stop");
    m.ShowFrame();
    Played r(m);
    r.Frames(4);
    EXPECT_EQ(r.traces, (Lines{"kid load", "kid load"}));
    EXPECT_EQ(r.Problems(), "");
}

// loadVariables reads on the next frame, sets the variables in the target
// clip, then runs its onClipEvent(data); a file that cannot be read is
// reported and fires nothing.
TEST(Avm1Timeline, LoadVariablesIntoAClipFiresItsDataEvent) {
    swfgen::Movie m(100, 100, 10, 8);
    swfgen::Timeline kid;
    kid.ShowFrame();
    m.PlaceWithEvents(1, m.DefineSprite(kid), {}, "kid", {{kData, Print(Str("data ") + Path("greeting") + "Add2\n")}});
    // loadVariables("vars.txt", "kid"); loadVariables("missing.txt", "kid"); trace(kid.greeting);
    m.Script("Push \"vars.txt\", \"kid\"\nGetURL2 192\nPush \"missing.txt\", \"kid\"\nGetURL2 192\n" +
             Print(Path("kid.greeting")));
    m.ShowFrame();
    m.Script(Print(Path("kid.greeting")) + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.player->OnReadText = [](const std::string& url, std::string& text) {
        text = "greeting=hello+there&n=2";
        return url == "vars.txt";
    };
    r.Frames(2);
    EXPECT_EQ(r.traces, (Lines{"undefined", "data hello there", "hello there"}));
    EXPECT_EQ(r.Problems(), "actions: loadVariables cannot read missing.txt\n");
}

// A second movie loaded into a clip plays there, with its own characters
// (its box has the id the first movie gives the holder) and its scripts;
// unloading leaves the clip empty. Through GetURL2, the global functions
// and the clip's methods.
TEST(Avm1Timeline, LoadMoviePlaysTheSecondMovieInTheClip) {
    swfgen::Movie inner(40, 40, 10, 8);
    inner.Place(1, Box(inner, 40)).Script(SetVar("from", Str("inner")) + Print(Str("inner plays")));
    inner.ShowFrame();
    const std::vector<uint8_t> innerBytes = inner.Bytes();
    struct Case {
        std::string load, unload;
    };
    // Called on _global: in a timeline the clip's own methods come first.
    const auto global = [](const std::string& fn, const std::vector<std::string>& args) {
        return Statement(Call(Path("_global"), fn, args));
    };
    const Case cases[] = {
        {Str("inner.swf") + Str("holder") + "GetURL2 64\n", Str("") + Str("holder") + "GetURL2 64\n"},
        {global("loadMovie", {Str("inner.swf"), Path("holder")}), global("unloadMovie", {Str("holder")})},
        {Statement(Call(Path("holder"), "loadMovie", {Str("inner.swf")})),
         Statement(Call(Path("holder"), "unloadMovie"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        swfgen::Movie m(100, 100, 10, 8);
        swfgen::Timeline holder;
        holder.ShowFrame();
        m.Place(1, m.DefineSprite(holder), swfgen::Matrix::Translate(50, 50), "holder");
        m.Script(c.load).ShowFrame();
        m.Script(Print(Path("holder.from"))).ShowFrame();
        m.Script(c.unload).ShowFrame();
        m.Script("Stop\n").ShowFrame();
        Played r(m);
        r.player->OnReadText = [&](const std::string& url, std::string& bytes) {
            bytes.assign(innerBytes.begin(), innerBytes.end());
            return url == "inner.swf";
        };
        r.Frames(2);
        Canvas shown = Render(*r.player, 100, 100);
        EXPECT_EQ(shown.At(70, 70), 0xFFC80000u);
        EXPECT_EQ(shown.At(20, 20), Canvas::kSentinel);
        r.Frames(2);
        EXPECT_EQ(Render(*r.player, 100, 100).At(70, 70), Canvas::kSentinel);
        EXPECT_EQ(r.traces, (Lines{"inner plays", "inner"}));
        EXPECT_EQ(r.Problems(), "");
    }
}

// Into level 0 the second movie replaces what the root shows and runs.
TEST(Avm1Timeline, LoadMovieNumZeroReplacesTheRootsMovie) {
    swfgen::Movie inner(40, 40, 10, 8);
    inner.Place(1, Box(inner, 40)).Script(Print(Str("inner plays")));
    inner.ShowFrame();
    const std::vector<uint8_t> innerBytes = inner.Bytes();
    swfgen::Movie m(100, 100, 10, 8);
    m.Place(1, Box(m, 100)).Script(Statement(Call(Path("_global"), "loadMovieNum", {Str("inner.swf"), Lit("0")})));
    m.ShowFrame();
    m.Script(Print(Str("outer plays on"))).ShowFrame();
    Played r(m);
    r.player->OnReadText = [&](const std::string&, std::string& bytes) {
        bytes.assign(innerBytes.begin(), innerBytes.end());
        return true;
    };
    r.Frames(3);
    Canvas shown = Render(*r.player, 100, 100);
    EXPECT_EQ(shown.At(20, 20), 0xFFC80000u);
    EXPECT_EQ(shown.At(70, 70), Canvas::kSentinel);
    EXPECT_EQ(r.traces, (Lines{"inner plays"}));
    EXPECT_EQ(r.Problems(), "");
}

// What cannot be loaded is reported and changes nothing: a file that is
// not there, one that is no movie (into a clip or a level), a target that
// is no clip, a level number no level has.
TEST(Avm1Timeline, LoadMovieReportsWhatItCannotLoad) {
    swfgen::Movie m = WithEmptyClip();
    m.Script(Str("missing.swf") + Str("mc") + "GetURL2 64\n" + Str("bad.swf") + Str("mc") + "GetURL2 64\n" +
             Str("bad.swf") + Str("nowhere") + "GetURL2 64\n" + Str("bad.swf") + Str("_level3") + "GetURL2 64\n" +
             Statement(Call(Path("_global"), "loadMovieNum", {Str("bad.swf"), Lit("-1")})) +
             Print(Str("still playing")));
    m.ShowFrame();
    m.Script(Print(Path("mc._name")) + Print(Path("_level3")) + "Stop\n").ShowFrame();
    Played r(m);
    r.player->OnReadText = [](const std::string& url, std::string& bytes) {
        bytes = "FWS\x08garbage";
        return url == "bad.swf";
    };
    r.Frames(2);
    EXPECT_EQ(r.traces, (Lines{"still playing", "mc", "undefined"}));
    const std::string problems = r.Problems();
    for (const char* expected :
         {"loadMovie into nowhere, which is no clip", "loadMovie into _level-1, which is no clip",
          "loadMovie cannot read missing.swf", "loadMovie bad.swf: "})
        EXPECT_NE(problems.find(expected), std::string::npos) << expected << " in\n" << problems;
}

// Names resolve to the first child in depth order that has them, without
// regard to case before SWF 7, and follow renaming, depth swaps and
// removal (the player keeps an index of its children's names).
TEST(Avm1Timeline, ChildNamesFollowTheDisplayList) {
    // x = createEmptyMovieClip("one", 1); x.tag = "first"; y = createEmptyMovieClip("ONE", 2); y.tag = "second";
    // trace(one.tag); x.swapDepths(3); trace(one.tag); y._name = "two"; trace(one.tag); trace(TWO.tag);
    // x.removeMovieClip(); trace(one.tag);
    std::string script = SetVar("x", Call(Path("this"), "createEmptyMovieClip", {Str("one"), Lit("1")})) +
                         SetMem(Path("x"), "tag", Str("first")) +
                         SetVar("y", Call(Path("this"), "createEmptyMovieClip", {Str("ONE"), Lit("2")})) +
                         SetMem(Path("y"), "tag", Str("second")) + Print(Path("one.tag")) +
                         Statement(Call(Path("x"), "swapDepths", {Lit("3")})) + Print(Path("one.tag")) +
                         SetMem(Path("y"), "_name", Str("two")) + Print(Path("one.tag")) + Print(Path("TWO.tag")) +
                         Statement(Call(Path("x"), "removeMovieClip")) + Print(Path("one.tag"));
    EXPECT_EQ(TraceOf(script, 6), (Lines{"first", "second", "first", "second", "undefined"}));
    EXPECT_EQ(TraceOf(script, 8), (Lines{"first", "first", "first", "undefined", "undefined"}));
}

// _droptarget: the clip under a dragged one, by painted area, in slash
// syntax; "" over nothing.
TEST(Avm1Timeline, DropTargetIsTheClipUnderTheDraggedOne) {
    swfgen::Movie m(200, 200, 10, 8);
    swfgen::Timeline boxClip;
    boxClip.Place(1, Box(m, 50));
    boxClip.ShowFrame();
    uint16_t sprite = m.DefineSprite(boxClip);
    m.Place(1, sprite, {}, "target");
    m.Place(2, sprite, swfgen::Matrix::Translate(100, 100), "dragger");
    m.Script(Statement(Call(Path("dragger"), "startDrag")));
    m.ShowFrame();
    for (int frame = 0; frame < 2; ++frame) {
        m.Script(Print(Path("dragger._droptarget")));
        m.ShowFrame();
    }
    Played r(m);
    r.Frames(1);
    r.player->Mouse(MouseEvent::Move, 25, 25);
    r.Frames(1);
    r.player->Mouse(MouseEvent::Move, 180, 180);
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"/target", ""}));
    EXPECT_EQ(r.Problems(), "");
}

// The other scale modes on a surface twice as wide as the movie: showAll
// fits it whole and centred, exactFit stretches it, noBorder fills the
// surface and cuts what overflows.
TEST(Avm1Timeline, ScaleModesPlaceTheMovieInTheSurface) {
    struct Case {
        const char* mode;
        bool at60x50, at100x10, at80x50; // whether the box covers the pixel
    };
    for (const Case c : {Case{"showAll", false, false, true}, Case{"exactFit", true, false, true},
                         Case{"noBorder", true, true, true}}) {
        swfgen::Movie m(100, 100, 10, 8);
        swfgen::Shape box;
        box.Rect(25, 25, 50, 50, box.SolidFill({200, 0, 0}));
        m.Place(1, m.DefineShape(box)).Script(SetMem(Path("Stage"), "scaleMode", Str(c.mode)) + "Stop\n");
        m.ShowFrame();
        Played r(m);
        r.Frames(1);
        Canvas shown = Render(*r.player, 200, 100);
        const auto covered = [&](int x, int y) { return shown.At(x, y) == 0xFFC80000u; };
        EXPECT_EQ(covered(60, 50), c.at60x50) << c.mode;
        EXPECT_EQ(covered(100, 10), c.at100x10) << c.mode;
        EXPECT_EQ(covered(80, 50), c.at80x50) << c.mode;
        EXPECT_EQ(r.Problems(), "");
    }
}

// With scaleMode "noScale" the movie keeps its size, placed by Stage.align,
// Stage.width and height are the host's, and a new size broadcasts
// onResize on the next frame.
TEST(Avm1Timeline, NoScaleStageTellsListenersOfResizes) {
    swfgen::Movie m(100, 100, 10, 8);
    // Stage.scaleMode = "noScale"; l = {}; l.onResize = function () { trace(Stage.width + "x" + Stage.height); };
    // Stage.addListener(l); beginFill(0xFF0000); moveTo(0, 0); lineTo(10, 0); lineTo(10, 10); lineTo(0, 10);
    m.Script(SetMem(Path("Stage"), "scaleMode", Str("noScale")) + SetVar("l", "Push 0\nInitObject\n") + Path("l") +
             Str("onResize") + "DefineFunction \"\" () {\n" +
             Print(Path("Stage.width") + Str("x") + "Add2\n" + Path("Stage.height") + "Add2\n") + "}\nSetMember\n" +
             Statement(Call(Path("Stage"), "addListener", {Path("l")})) +
             Statement(Call(Path("this"), "beginFill", {Lit("0xFF0000")})) +
             Statement(Call(Path("this"), "lineTo", {Lit("10"), Lit("0")})) +
             Statement(Call(Path("this"), "lineTo", {Lit("10"), Lit("10")})) +
             Statement(Call(Path("this"), "lineTo", {Lit("0"), Lit("10")})) + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    Render(*r.player, 100, 100);
    r.Frames(1);
    EXPECT_TRUE(r.traces.empty()) << "the first size is no resize";
    Canvas wide = Render(*r.player, 300, 200);
    EXPECT_EQ(wide.At(105, 55), 0xFFFF0000u) << "centred at its own size";
    EXPECT_EQ(wide.At(115, 55), Canvas::kSentinel);
    r.Frames(1);
    EXPECT_EQ(r.traces, Lines{"300x200"});
    r.player->SetVariable("Stage.align", "TL");
    EXPECT_EQ(Render(*r.player, 300, 200).At(5, 5), 0xFFFF0000u);
    r.Frames(1);
    EXPECT_EQ(r.traces, Lines{"300x200"}) << "same size: no event";
}

// A movie is idle once ticks would change nothing by themselves: timelines
// stopped or resting on one frame, and no enterFrame handler, interval,
// drag, load or sound. Each case runs its first frame, then asks.
TEST(Avm1Timeline, IdleOnlyWhenNothingRunsByItself) {
    constexpr uint32_t kEnterFrame = 1u << 1;
    const std::string function = "DefineFunction \"\" () {\n}\n";
    const auto global = [](const std::string& fn, const std::vector<std::string>& args) {
        return Args(args) + Str(fn) + "CallFunction\n";
    };
    struct Case {
        const char* what;
        std::string script; // on the root's first frame
        bool idle;
        bool enterFrameEvent = false; // "one" gets an onClipEvent(enterFrame)
        bool sound = false;           // the first frame starts a sound
    };
    const Case cases[] = {
        {"stopped root, a clip resting on its one frame", "Stop\n", true},
        {"the root plays", "", false},
        {"a two-frame clip plays", Statement(Call(Path("two"), "play")) + "Stop\n", false},
        {"onEnterFrame", SetMem(Path("one"), "onEnterFrame", function) + "Stop\n", false},
        {"onEnterFrame on the prototype", SetMem(Path("MovieClip.prototype"), "onEnterFrame", function) + "Stop\n",
         false},
        {"onEnterFrame set back to null", SetMem(Path("one"), "onEnterFrame", "Push null\n") + "Stop\n", true},
        {"onClipEvent(enterFrame)", "Stop\n", false, true},
        {"an interval", SetVar("id", global("setInterval", {function, Lit("1000")})) + "Stop\n", false},
        {"an interval cleared",
         SetVar("id", global("setInterval", {function, Lit("1000")})) +
             Statement(global("clearInterval", {Path("id")})) + "Stop\n",
         true},
        {"a drag", Statement(Call(Path("one"), "startDrag")) + "Stop\n", false},
        {"a load on its way", Str("vars.txt") + Str("one") + "GetURL2 192\nStop\n", false},
        {"a sound", "Stop\n", false, false, true},
    };
    for (const Case& c : cases) {
        swfgen::Movie m(100, 100, 10, 8);
        swfgen::Timeline one, two;
        one.Place(1, Box(m, 10));
        one.ShowFrame();
        two.ShowFrame().ShowFrame();
        const uint16_t oneId = m.DefineSprite(one), twoId = m.DefineSprite(two);
        if (c.enterFrameEvent)
            m.PlaceWithEvents(1, oneId, {}, "one", {{kEnterFrame, "Push \"on\"\nTrace"}});
        else
            m.Place(1, oneId, {}, "one");
        m.Place(2, twoId, {}, "two").Script(Statement(Call(Path("two"), "stop")) + c.script);
        if (c.sound) m.StartSound(m.DefineSoundData(3, 22050, true, false, 22050, std::vector<uint8_t>(44100)));
        m.ShowFrame().ShowFrame();
        Played r(m);
        r.Frames(1);
        EXPECT_EQ(r.player->Idle(), c.idle) << c.what;
    }
}

// setMask: the clip shows only where the mask clip is painted, and the
// mask itself is not drawn; setMask(null) undoes both.
TEST(Avm1Timeline, SetMaskShowsAClipThroughAnother) {
    // A clip filled with a colour over a square, as beginFill/lineTo draw it.
    auto square = [](const std::string& clip, int depth, const char* color, int from, int to) {
        std::string code =
            SetVar(clip, Call(Path("this"), "createEmptyMovieClip", {Str(clip), Lit(std::to_string(depth))}));
        code += Statement(Call(Path(clip), "beginFill", {Lit(color)}));
        code += Statement(Call(Path(clip), "moveTo", {Lit(std::to_string(from)), Lit(std::to_string(from))}));
        for (auto [x, y] : {std::pair{to, from}, {to, to}, {from, to}})
            code += Statement(Call(Path(clip), "lineTo", {Lit(std::to_string(x)), Lit(std::to_string(y))}));
        return code + Statement(Call(Path(clip), "endFill"));
    };
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(square("content", 1, "0xFF0000", 0, 100) + square("hole", 2, "0x00FF00", 40, 60) +
             Statement(Call(Path("content"), "setMask", {Path("hole")})));
    m.ShowFrame();
    m.Script(Statement(Call(Path("content"), "setMask", {Lit("null")})) + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    Canvas masked = Render(*r.player, 100, 100);
    EXPECT_EQ(masked.At(50, 50), 0xFFFF0000u);
    EXPECT_EQ(masked.At(10, 10), Canvas::kSentinel);
    r.Frames(1);
    Canvas plain = Render(*r.player, 100, 100);
    EXPECT_EQ(plain.At(50, 50), 0xFF00FF00u);
    EXPECT_EQ(plain.At(10, 10), 0xFFFF0000u);
    EXPECT_EQ(r.Problems(), "");
}

} // namespace
} // namespace axplayer
