// Input fields as the user and scripts meet them: what may be typed
// (restrict, maxChars), the selection, focus and the Selection object,
// and the listeners a field calls.
#include <gtest/gtest.h>

#include "avm1_support.h"
#include "engine/html_text.h"
#include "engine/text_field_restrict.h"

namespace axplayer {
namespace {

using namespace test;
using namespace test::as;

TEST(Restrict, PatternsLetInWhatTheySay) {
    struct Case {
        const char32_t* pattern;
        const char32_t* typed;
        const char32_t* admitted; // '.' where a character is refused
    } cases[] = {
        {U"A-Z 0-9", U"Ab 9-", U"AB 9."},           // a lower-case letter becomes the upper case that is let in
        {U"^a-z0-9", U"aZ1%", U"AZ.%"},             // a leading '^' lets the rest in; 'a' comes in as 'A'
        {U"A-Z^Q", U"PQR", U"P.R"},                 // a later '^' keeps out of what came before
        {U"\\-\\^\\\\", U"-^\\a", U"-^\\."},        // escaped specials stand for themselves
        {U"0-9-", U"5-x", U"5-."},                  // a trailing '-' too
        {U"", U"a1", U".."},                        // the empty string lets nothing in
        {U"z-a", U"zam", U"z.."},                   // a backwards range holds its first character only
        {U"\u00e0-\u00ff", U"\u00e9e", U"\u00e9."}, // ranges beyond ASCII
    };
    for (const Case& c : cases) {
        CharacterRestriction r(c.pattern);
        std::u32string admitted;
        for (const char32_t* t = c.typed; *t; ++t) {
            char32_t a = r.Admit(*t);
            admitted.push_back(a ? a : U'.');
        }
        EXPECT_EQ(admitted, std::u32string(c.admitted)) << CodePointsToUtf8(c.pattern);
    }
}

// A movie whose first frame makes an input field "t" over (0,0)-(100,20)
// with `setup` run after; its second frame runs `later` and stops.
Played InputField(const std::string& setup, const std::string& later = {}) {
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(Statement(Call(Path("this"), "createTextField",
                            {Str("t"), Lit("1"), Lit("0"), Lit("0"), Lit("100"), Lit("20")})) +
             SetMem(Path("t"), "type", Str("input")) + setup);
    m.ShowFrame();
    m.Script(later + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    Render(*r.player, 100, 100);
    return r;
}

void Click(Played& r, int x, int y) {
    r.player->Mouse(MouseEvent::LeftDown, x, y);
    r.player->Mouse(MouseEvent::LeftUp, x, y);
}

void Type(Played& r, const std::string& keys) {
    for (char c : keys) r.player->KeyDown(c >= 'a' && c <= 'z' ? c - 32 : c, c);
}

// restrict and maxChars hold what the user types; text set by script and
// replaceSel go in whole.
TEST(InputField, RestrictAndMaxCharsHoldTypingNotScripts) {
    Played r =
        InputField(SetMem(Path("t"), "restrict", Str("a-z")) + SetMem(Path("t"), "maxChars", Lit("3")) +
                       Print(Path("t.restrict")) + Print(Path("t.maxChars")),
                   Print(Path("t.text")) + Statement(Call(Path("t"), "replaceSel", {Str("XY1")})) +
                       Print(Path("t.text")) + SetMem(Path("t"), "text", Str("LONG 12345")) + Print(Path("t.text")) +
                       SetMem(Path("t"), "restrict", Lit("null")) + SetMem(Path("t"), "maxChars", Lit("null")) +
                       Print(Path("t.restrict")) + Print(Path("t.maxChars")));
    Click(r, 10, 10);
    Type(r, "A1bcd"); // 'A' comes in as 'a', '1' is refused, 'd' is past maxChars
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"a-z", "3", "abc", "abcXY1", "LONG 12345", "null", "null"}));
    EXPECT_EQ(r.Problems(), "");
}

// A function that traces `prefix` followed by its arguments joined by spaces.
std::string Tracer(const std::string& prefix, int args) {
    std::string params, body = Str(prefix);
    for (int i = 0; i < args; ++i) {
        params += std::string(i ? ", " : "") + "\"a" + std::to_string(i) + "\"";
        body += Str(" ") + "Add2\n" + Path("a" + std::to_string(i)) + "Add2\n";
    }
    return "DefineFunction \"\" (" + params + ") {\n" + Print(body) + "}\n";
}

// The field's own handlers and its listeners hear of changes, focus and
// scrolling; a removed listener hears nothing more.
TEST(InputField, HandlersAndListenersHearChangesFocusAndScrolling) {
    const std::string listener =
        SetVar("l", New("Object")) + SetMem(Path("l"), "onChanged", Tracer("listener changed", 1)) +
        SetMem(Path("l"), "onScroller", Tracer("listener scroller", 1)) +
        Print(Call(Path("t"), "addListener", {Path("l")})) + SetMem(Path("t"), "onChanged", Tracer("own changed", 1)) +
        SetMem(Path("t"), "onSetFocus", Tracer("set focus from", 1)) +
        SetMem(Path("t"), "onKillFocus", Tracer("kill focus to", 1)) + SetMem(Path("t"), "multiline", Lit("true"));
    Played r = InputField(listener, Statement(Call(Path("t"), "removeListener", {Path("l")})));
    Click(r, 10, 10);
    Type(r, "a");
    r.player->KeyDown(0x0D, '\r'); // a second line: the box of one line can scroll now
    r.Frames(1);
    Type(r, "b");
    Click(r, 50, 80);
    EXPECT_EQ(r.traces, (Lines{"true", "set focus from null", "own changed _level0.t", "listener changed _level0.t",
                               "own changed _level0.t", "listener changed _level0.t", "listener scroller _level0.t",
                               "own changed _level0.t", "kill focus to null"}));
    EXPECT_EQ(r.Problems(), "");
}

// The Selection object moves the focus between fields and clips by object
// or path, reports the focused field's selection, and tells its listeners.
TEST(Selection, FocusAndSelectionOfFieldsAndClips) {
    swfgen::Movie m = WithEmptyClip();
    const std::string sel = "Selection";
    auto indices = [&] {
        return Print(Call(Path(sel), "getBeginIndex")) + Print(Call(Path(sel), "getEndIndex")) +
               Print(Call(Path(sel), "getCaretIndex"));
    };
    m.Script(Statement(Call(Path("this"), "createTextField",
                            {Str("t"), Lit("1"), Lit("0"), Lit("0"), Lit("100"), Lit("20")})) +
             SetMem(Path("t"), "text", Str("Hello")) + SetVar("l", New("Object")) +
             SetMem(Path("l"), "onSetFocus", Tracer("moved", 2)) +
             Statement(Call(Path(sel), "addListener", {Path("l")})) + indices() +
             Print(Call(Path(sel), "setFocus", {Path("t")})) + Print(Call(Path(sel), "getFocus")) + indices() +
             Statement(Call(Path(sel), "setSelection", {Lit("1"), Lit("3")})) + indices() +
             Statement(Call(Path(sel), "setSelection", {Lit("4"), Lit("99")})) + indices() +
             Statement(Call(Path("t"), "replaceSel", {Str("p!")})) + Print(Path("t.text")) + indices() +
             Print(Call(Path(sel), "setFocus", {Str("mc")})) + Print(Call(Path(sel), "getFocus")) + indices() +
             Print(Call(Path(sel), "setFocus", {Str("_root.t")})) + Print(Call(Path(sel), "getFocus")) +
             Print(Call(Path(sel), "setFocus", {Str("nothing")})) + Print(Call(Path(sel), "getFocus")) +
             Statement(Call(Path("t"), "removeTextField")) + Print(Call(Path(sel), "getFocus")) + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"-1",    "-1",
                               "-1",    "moved null _level0.t",
                               "true",  "_level0.t",
                               "0",     "5",
                               "5",     "1",
                               "3",     "3",
                               "4",     "5",
                               "5",     "Hellp!",
                               "6",     "6",
                               "6",     "moved _level0.t _level0.mc",
                               "true",  "_level0.mc",
                               "-1",    "-1",
                               "-1",    "moved _level0.mc _level0.t",
                               "true",  "_level0.t",
                               "false", "_level0.t",
                               "null"}));
    EXPECT_EQ(r.Problems(), "");
}

// hscroll moves a line wider than its box within maxhscroll; scroll stays
// within maxscroll; each move is told to onScroller once per step.
TEST(InputField, ScrollingStaysInRangeAndIsTold) {
    Played r = InputField(
        SetMem(Path("t"), "text", Str("A line much wider than the box of the field")) +
            SetMem(Path("t"), "onScroller", Tracer("scroller", 0)),
        Print(Path("t.maxhscroll") + Lit("0") + "Greater\n") + SetMem(Path("t"), "hscroll", Lit("5")) +
            Print(Path("t.hscroll")) + SetMem(Path("t"), "hscroll", Lit("100000")) +
            Print(Path("t.hscroll") + Path("t.maxhscroll") + "Equals2\n") + SetMem(Path("t"), "scroll", Lit("7")) +
            Print(Path("t.scroll")) + SetMem(Path("t"), "text", Str("short")) + Print(Path("t.hscroll")) +
            SetMem(Path("t"), "text", Str("Another line much wider than the box")) +
            SetMem(Path("t"), "hscroll", Lit("3")));
    r.traces.clear();
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"true", "5", "true", "1", "0", "scroller"}));
    EXPECT_EQ(r.Problems(), "");
}

// A click puts the caret before the character nearest it (no font system
// here: every character is 6.6 pixels wide, after a 2-pixel gutter).
TEST(InputField, AClickPutsTheCaretAtTheNearestCharacter) {
    const std::pair<int, const char*> cases[] = {{23, "abcXdefgh"}, {4, "Xabcdefgh"}, {95, "abcdefghX"}};
    for (auto [x, text] : cases) {
        Played r = InputField(SetMem(Path("t"), "text", Str("abcdefgh")), Print(Path("t.text")));
        Click(r, x, 10);
        Type(r, "X");
        r.Frames(1);
        EXPECT_EQ(r.traces, (Lines{text})) << x;
    }
}

// Typing past the box scrolls the text along so that the caret stays in
// view, and onScroller hears of it; Home brings the start back.
TEST(InputField, TheCaretStaysInView) {
    const std::string told =
        SetMem(Path("t"), "onScroller",
               "DefineFunction \"\" () {\n" +
                   Print(Path("t.scroll") + Str(" ") + "Add2\n" + Path("t.hscroll") + "Add2\n") + "}\n");
    Played wide = InputField(told);
    Click(wide, 10, 10);
    Type(wide, "abcdefghijklmnopqrstu"); // 21 characters of 6.6 pixels in a box of 100
    ASSERT_FALSE(wide.traces.empty());
    EXPECT_EQ(wide.traces.back(), "1 43"); // the caret, at 2 + 138.6 pixels, shown at 97.6: inside the gutter
    wide.player->KeyDown(0x24, 0);
    EXPECT_EQ(wide.traces.back(), "1 0");

    Played tall = InputField(told + SetMem(Path("t"), "multiline", Lit("true")));
    Click(tall, 10, 10);
    Type(tall, "a\rb"); // the box shows one line: the second scrolls into view
    tall.player->KeyDown(0x24, 0);
    EXPECT_EQ(tall.traces, (Lines{"2 0", "1 0"}));
    EXPECT_EQ(tall.Problems(), "");
}

} // namespace
} // namespace axplayer
