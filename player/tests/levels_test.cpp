// Movies stacked in levels: each level is a root of its own above the lower
// ones, with its own timeline and _root; loads replace a level, unloads
// remove it, a load into level 0 replaces every level, and the mouse tries
// the higher levels first.
#include <gtest/gtest.h>

#include <map>

#include "avm1_support.h"

namespace axplayer {
namespace {

using namespace test;
using namespace test::as;

constexpr uint32_t kRed = 0xFFC80000u, kBlue = 0xFF0000C8u, kGreen = 0xFF00C800u;

// A square of `size` pixels in a colour, placed at (x, y) on depth 1.
void PlaceSquare(swfgen::Timeline& t, swfgen::Movie& m, swfgen::Color color, double x, double y, double size,
                 const std::string& name = "") {
    swfgen::Shape s;
    s.Rect(0, 0, size, size, s.SolidFill(color));
    t.Place(1, m.DefineShape(s), swfgen::Matrix::Translate(x, y), name);
}

// A one-frame movie showing a square that sets `tag`, traces it and stops.
std::vector<uint8_t> TaggedMovie(const std::string& tag, swfgen::Color color, double x, double y) {
    swfgen::Movie m(100, 100, 10, 8);
    PlaceSquare(m, m, color, x, y, 30);
    m.Script(SetVar("tag", Str(tag)) + Print(Path("tag")) + "Stop\n").ShowFrame();
    return m.Bytes();
}

// Serves the named files to a played movie; others cannot be read.
void Serve(Played& r, std::map<std::string, std::vector<uint8_t>> files) {
    r.player->OnReadText = [files = std::move(files)](const std::string& url, std::string& bytes) {
        auto it = files.find(url);
        if (it == files.end()) return false;
        bytes.assign(it->second.begin(), it->second.end());
        return true;
    };
}

// Level 1 draws above level 0 and plays its own two frames while level 0
// stands still; its _root is itself, _level0 is the main movie, and both
// are named by _levelN in dots and slashes.
TEST(Levels, AHigherLevelDrawsAboveAndPlaysItsOwnTimeline) {
    swfgen::Movie one(100, 100, 10, 8);
    PlaceSquare(one, one, {0, 0, 200}, 40, 40, 60);
    // tag = "one"; trace(_root + " " + _level0.tag + " " + this._target); | trace("one 2");
    one.Script(SetVar("tag", Str("one")) + Print(Path("_root") + Str(" ") + "Add2\n" + Path("_level0.tag") + "Add2\n" +
                                                 Str(" ") + "Add2\n" + Path("this._target") + "Add2\n"))
        .ShowFrame();
    one.Script(Print(Str("one 2"))).ShowFrame();

    swfgen::Movie m(100, 100, 10, 8);
    PlaceSquare(m, m, {200, 0, 0}, 0, 0, 60);
    m.Script(SetVar("tag", Str("main")) + Statement(Call(Path("_global"), "loadMovieNum", {Str("one.swf"), Lit("1")})))
        .ShowFrame();
    m.Script(Print(Path("_level1.tag")) + Print(Str("_level1/:tag") + "GetVariable\n") + "Stop\n").ShowFrame();
    Played r(m);
    Serve(r, {{"one.swf", one.Bytes()}});
    r.Frames(2);
    Canvas shown = Render(*r.player, 100, 100);
    EXPECT_EQ(shown.At(20, 20), kRed);
    EXPECT_EQ(shown.At(50, 50), kBlue) << "level 1 covers level 0";
    EXPECT_EQ(shown.At(80, 80), kBlue);
    EXPECT_EQ(shown.At(90, 10), Canvas::kSentinel);
    r.Frames(2);
    EXPECT_EQ(r.traces, (Lines{"_level1 main _level1", "one", "one", "one 2", "_level1 main _level1"}));
    EXPECT_EQ(r.Problems(), "");
}

// Every form that names a level loads into it the same way: the movie
// replaces what the level shows and an empty load or an unload removes
// the level, its pixels and its name.
TEST(Levels, EveryFormLoadsReplacesAndUnloadsTheLevel) {
    const auto global = [](const std::string& fn, const std::vector<std::string>& args) {
        return Statement(Call(Path("_global"), fn, args));
    };
    struct Case {
        std::string load, unload;
    };
    const Case cases[] = {
        {global("loadMovieNum", {Str("one.swf"), Lit("1")}), global("unloadMovieNum", {Lit("1")})},
        {global("loadMovie", {Str("one.swf"), Str("_level1")}), global("unloadMovie", {Str("_level1")})},
        {Str("one.swf") + Str("_level1") + "GetURL2 64\n", Str("") + Str("_level1") + "GetURL2 64\n"},
        {"GetURL \"one.swf\" \"_level1\"\n", Str("") + Str("_level1") + "GetURL2 0\n"},
        {Str("one.swf") + Str("_LEVEL1") + "GetURL2 0\n", Statement(Call(Path("_level1"), "unloadMovie"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load + c.unload);
        swfgen::Movie m(100, 100, 10, 8);
        m.Script(c.load).ShowFrame();
        m.Script(Statement(Call(Path("_level1"), "loadMovie", {Str("two.swf")}))).ShowFrame();
        m.Script(Print(Path("_level1.tag")) + c.unload).ShowFrame();
        m.Script(Print(Path("_level1")) + "Stop\n").ShowFrame();
        Played r(m);
        Serve(r, {{"one.swf", TaggedMovie("one", {0, 0, 200}, 0, 0)},
                  {"two.swf", TaggedMovie("two", {0, 200, 0}, 50, 50)}});
        r.Frames(3);
        Canvas replaced = Render(*r.player, 100, 100);
        EXPECT_EQ(replaced.At(60, 60), kGreen);
        EXPECT_EQ(replaced.At(10, 10), Canvas::kSentinel) << "the first movie is gone";
        r.Frames(1);
        EXPECT_EQ(Render(*r.player, 100, 100).At(60, 60), Canvas::kSentinel);
        EXPECT_EQ(r.traces, (Lines{"one", "two", "two", "undefined"}));
        EXPECT_EQ(r.Problems(), "");
    }
}

// A movie loaded into level 0 takes the place of the main movie and of
// every level above it.
TEST(Levels, LoadIntoLevelZeroReplacesEveryLevel) {
    swfgen::Movie zero(100, 100, 10, 8);
    PlaceSquare(zero, zero, {0, 200, 0}, 0, 0, 30);
    zero.Script(Print(Path("_level1")) + Print(Path("_level2")) + "Stop\n").ShowFrame();
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(Statement(Call(Path("_global"), "loadMovieNum", {Str("one.swf"), Lit("1")})) +
             Statement(Call(Path("_global"), "loadMovieNum", {Str("two.swf"), Lit("2")})))
        .ShowFrame();
    m.Script(Statement(Call(Path("_global"), "loadMovieNum", {Str("zero.swf"), Lit("0")}))).ShowFrame();
    Played r(m);
    Serve(r, {{"one.swf", TaggedMovie("one", {0, 0, 200}, 50, 50)},
              {"two.swf", TaggedMovie("two", {200, 0, 0}, 50, 0)},
              {"zero.swf", zero.Bytes()}});
    r.Frames(3);
    Canvas shown = Render(*r.player, 100, 100);
    EXPECT_EQ(shown.At(10, 10), kGreen);
    EXPECT_EQ(shown.At(60, 60), Canvas::kSentinel);
    EXPECT_EQ(shown.At(60, 10), Canvas::kSentinel);
    EXPECT_EQ(r.traces, (Lines{"one", "two", "undefined", "undefined"}));
    EXPECT_EQ(r.Problems(), "");
}

// Where levels overlap the higher one takes the click, alone, whether
// buttons or clips acting as buttons answer in either level, and wherever
// the level was moved; elsewhere the lower level gets it.
TEST(Levels, TheHigherLevelTakesTheMouseFirst) {
    // A movie whose `size` square at the origin answers a click by tracing `who`.
    const auto clickable = [](bool asButton, const std::string& who, double size) {
        swfgen::Movie m(100, 100, 10, 8);
        swfgen::Shape s;
        s.Rect(0, 0, size, size, s.SolidFill({200, 0, 0}));
        uint16_t shape = m.DefineShape(s);
        if (asButton) {
            swfgen::Button b;
            b.Record(swfgen::Button::Up | swfgen::Button::Over | swfgen::Button::Down | swfgen::Button::Hit, shape, 1);
            b.OnMouse(swfgen::cond::Release, swfgen::Actions().Push(who).Trace());
            m.Place(1, m.DefineButton2(b));
        } else {
            swfgen::Timeline clip;
            clip.Place(1, shape);
            clip.ShowFrame();
            m.Place(1, m.DefineSprite(clip), {}, "c");
            m.Script(Path("c") + Str("onRelease") + "DefineFunction \"\" () {\n" + Print(Str(who)) + "}\nSetMember\n");
        }
        return m;
    };
    // Whether level 0 and level 1 answer with a button or with a clip.
    for (auto [mainButton, oneButton] : {std::pair{true, true}, {false, false}, {true, false}, {false, true}}) {
        SCOPED_TRACE(std::string(mainButton ? "button" : "clip") + " under " + (oneButton ? "button" : "clip"));
        swfgen::Movie m = clickable(mainButton, "main", 100);
        m.Script(Statement(Call(Path("_global"), "loadMovieNum", {Str("one.swf"), Lit("1")})) + "Stop\n");
        m.ShowFrame();
        Played r(m);
        Serve(r, {{"one.swf", clickable(oneButton, "one", 50).Bytes()}});
        r.Frames(2);
        Render(*r.player, 100, 100);
        const auto click = [&](int at) {
            r.player->Mouse(MouseEvent::Move, at, at);
            r.player->Mouse(MouseEvent::LeftDown, at, at);
            r.player->Mouse(MouseEvent::LeftUp, at, at);
        };
        click(25);
        click(75);
        // Moved, the level takes the mouse where it now shows.
        r.player->SetVariable("_level1._x", "50");
        r.player->SetVariable("_level1._y", "50");
        click(25);
        click(75);
        EXPECT_EQ(r.traces, (Lines{"one", "main", "main", "one"}));
        EXPECT_EQ(r.Problems(), "");
    }
}

} // namespace
} // namespace axplayer
