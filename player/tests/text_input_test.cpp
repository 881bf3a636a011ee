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

} // namespace
} // namespace axplayer
