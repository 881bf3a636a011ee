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

} // namespace
} // namespace axplayer
