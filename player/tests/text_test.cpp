// Fonts, static text and text fields: what the tags say, what is drawn, the
// HTML subset, wrapping and scrolling, bound variables and typing.
#include <gtest/gtest.h>

#include "block_font.h"
#include "engine/html_text.h"
#include "engine/player_diagnostics.h"
#include "swf/font.h"
#include "test_support.h"

namespace axplayer {
namespace {

using swfgen::EditTextSpec;
using swfgen::Movie;

bool HasProblem(const MoviePlayer& p, const std::string& part) {
    for (const auto& problem : Diagnose(p).problems)
        if (problem.find(part) != std::string::npos) return true;
    return false;
}

TEST(Fonts, Font2And3GiveGlyphsCodesAndAdvancesOnTheirEm) {
    for (int version : {2, 3}) {
        Movie m(10, 10);
        swfgen::Font font = test::BlockFont();
        uint16_t id = m.DefineFont(font, version);
        m.ShowFrame();
        auto player = test::Load(m);
        const FontDef* f = DefinitionOf(*player).Font(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name, "Block");
        EXPECT_EQ(f->emUnits, version == 3 ? 20480 : 1024);
        int h = f->GlyphOf('H');
        ASSERT_GE(h, 0);
        EXPECT_EQ(f->advances[size_t(h)], version == 3 ? 700 * 20 : 700);
        EXPECT_FALSE(f->glyphs[size_t(h)].edges.empty());
        EXPECT_TRUE(f->glyphs[size_t(f->GlyphOf(' '))].edges.empty());
        EXPECT_EQ(f->GlyphOf('Z'), -1);
    }
}

// DefineFont (1) with two glyphs, then DefineFontInfo giving their codes.
TEST(Fonts, FontOneTakesItsCodesFromFontInfo) {
    Movie m(10, 10);
    // Offsets 4 and 6 from the table's start; each glyph an empty shape (fill and line bits 0, end).
    m.Tag(10, {7, 0, 4, 0, 6, 0, 0x00, 0x00, 0x00, 0x00});
    m.Tag(13, {7, 0, 1, 'A', 0x01 /* wide codes */, 'x', 0, 'y', 0});
    m.ShowFrame();
    auto player = test::Load(m);
    const FontDef* f = DefinitionOf(*player).Font(7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->GlyphOf('y'), 1);
    EXPECT_EQ(f->name, "A");
}

// Damaged fonts and texts: reported by tag, the rest of the movie plays.
TEST(Fonts, DamagedTablesAreReportedNotRead) {
    struct Case {
        const char* what;
        uint16_t code;
        std::vector<uint8_t> body;
        const char* problem;
    } cases[] = {
        {"odd offset table", 10, {1, 0, 3, 0, 0}, "offset table"},
        {"offset past the tag", 10, {1, 0, 4, 0, 200, 0}, "outside its table"},
        {"offsets going back", 10, {1, 0, 4, 0, 3, 0, 0, 0}, "outside its table"},
        {"Font2 code table past the tag", 48, {1, 0, 0, 0, 0, 1, 0, 4, 0, 250, 0}, "DefineFont2"},
        {"text record past its tag", 11, {2, 0, 0, 0, 16, 16, 0x8f, 1, 0}, "DefineText"},
        {"text with 40-bit glyph fields", 11, {2, 0, 0, 0, 40, 16, 0}, "bits"},
        {"font info for no font", 13, {9, 0, 0, 0}, "not defined"},
    };
    for (const Case& c : cases) {
        Movie m(10, 10);
        m.Tag(c.code, c.body);
        swfgen::Shape s;
        s.Rect(0, 0, 10, 10, s.SolidFill({255, 0, 0}));
        m.Place(1, m.DefineShape(s));
        m.ShowFrame();
        auto player = test::Load(m);
        EXPECT_TRUE(HasProblem(*player, c.problem)) << c.what;
        EXPECT_EQ(test::Red(test::Render(*player, 10, 10).At(5, 5)), 255) << c.what;
    }
}

TEST(StaticText, GlyphsAreFilledInTheRecordColourWhereTheyStand) {
    Movie m(40, 20);
    swfgen::Font font = test::BlockFont();
    uint16_t f = m.DefineFont(font);
    // "IH" 20 px high from x=0: I's stem spans font units 240..360 = 4.7..7 px.
    m.Place(1, m.DefineText({{f, &font, 20, {0, 0, 255}, 0, 18, "IH"}}));
    m.ShowFrame();
    auto player = test::Load(m);
    auto canvas = test::Render(*player, 40, 20);
    EXPECT_EQ(canvas.At(5, 10), 0xff0000ffu); // inside the I's stem
    EXPECT_EQ(canvas.At(2, 10), test::Canvas::kSentinel);
    // The H starts one advance (700 units = 13.7 px) on; its left stem.
    EXPECT_EQ(canvas.At(14, 10), 0xff0000ffu);
    EXPECT_EQ(canvas.At(20, 6), test::Canvas::kSentinel); // between its stems, above the bar
}

TEST(StaticText, UnknownFontIsReported) {
    Movie m(20, 20);
    swfgen::Font font = test::BlockFont();
    m.Place(1, m.DefineText({{42, &font, 20, {0, 0, 255}, 0, 18, "H"}}));
    m.ShowFrame();
    auto player = test::Load(m);
    EXPECT_TRUE(HasProblem(*player, "font 42 is not defined"));
}

TEST(HtmlText, TheSubsetBecomesFormattedCharacters) {
    TextFormat base;
    base.face = "_sans";
    struct Case {
        const char* html;
        const char32_t* text;
        std::function<void(const StyledText&)> check;
    } cases[] = {
        {"a<b>b</b>c", U"abc",
         [](const StyledText& t) {
             EXPECT_FALSE(t.formats[t.formatOf[0]].bold);
             EXPECT_TRUE(t.formats[t.formatOf[1]].bold);
             EXPECT_FALSE(t.formats[t.formatOf[2]].bold);
         }},
        {"<font face='Arial' size=\"20\" color=\"#FF8000\">x</font>", U"x",
         [](const StyledText& t) {
             const TextFormat& f = t.formats[t.formatOf[0]];
             EXPECT_EQ(f.face, "Arial");
             EXPECT_EQ(f.size, 400);
             EXPECT_EQ(f.color, (Rgba{255, 128, 0, 255}));
         }},
        {"<p align=\"right\">r</p><p>l</p>", U"r\rl",
         [](const StyledText& t) {
             EXPECT_EQ(t.formats[t.formatOf[0]].align, TextAlign::Right);
             EXPECT_EQ(t.formats[t.formatOf[2]].align, TextAlign::Left);
         }},
        {"1<br>2<BR/>3", U"1\r2\r3", nullptr},
        {"<a href=\"x.htm\"><i><u>k</u></i></a>", U"k",
         [](const StyledText& t) {
             const TextFormat& f = t.formats[t.formatOf[0]];
             EXPECT_EQ(f.url, "x.htm");
             EXPECT_TRUE(f.italic && f.underline);
         }},
        {"&lt;&amp;&gt;&#65;&bogus;", U"<&>A&bogus;", nullptr},
        {"<textformat leading=\"2\"><blink>t</blink></textformat>", U"t", nullptr},
        {"<textformat leftmargin=\"4\" rightmargin=\"-3\" indent=\"-2\" blockindent=5 leading='3'><p>A</p>"
         "</textformat><p>B</p>",
         U"A\rB",
         [](const StyledText& t) {
             const TextFormat& f = t.formats[t.formatOf[0]];
             EXPECT_EQ(f.leftMargin, 80);
             EXPECT_EQ(f.rightMargin, 0); // a margin is never negative
             EXPECT_EQ(f.indent, -40);
             EXPECT_EQ(f.blockIndent, 100);
             EXPECT_EQ(f.leading, 60);
             TextFormat plain;
             plain.face = "_sans";
             EXPECT_EQ(t.formats[t.formatOf[2]], plain);
             // htmlText gives the paragraph's layout back; a plain paragraph has none.
             const std::string html = ToHtml(t);
             EXPECT_NE(html.find("<TEXTFORMAT LEFTMARGIN=\"4\" INDENT=\"-2\" BLOCKINDENT=\"5\" LEADING=\"3\"><P "),
                       std::string::npos)
                 << html;
             const std::string closing = "</TEXTFORMAT>";
             EXPECT_EQ(html.find("TEXTFORMAT", html.find(closing) + closing.size()), std::string::npos) << html;
         }},
        {"<textformat leading=\"nan\" indent=\"1e9\">n</textformat>", U"n",
         [](const StyledText& t) {
             EXPECT_EQ(t.formats[t.formatOf[0]].leading, 0); // not a number: left as it was
             EXPECT_EQ(t.formats[t.formatOf[0]].indent, 20000);
         }},
        {"cut <b", U"cut ", nullptr},
        {"</b></font>unbalanced", U"unbalanced", nullptr},
    };
    for (const Case& c : cases) {
        StyledText t = ParseHtml(c.html, base);
        EXPECT_EQ(t.chars, std::u32string(c.text)) << c.html;
        ASSERT_EQ(t.formatOf.size(), t.chars.size()) << c.html;
        if (c.check) c.check(t);
    }
}

std::unique_ptr<MoviePlayer> FieldMovie(const EditTextSpec& e, const std::string& script = {}) {
    Movie m(100, 60);
    swfgen::Font font = test::BlockFont();
    uint16_t f = m.DefineFont(font);
    EditTextSpec spec = e;
    if (!spec.fontId && spec.fontClass.empty()) spec.fontId = f;
    m.Place(1, m.DefineEditText(spec), {}, "field");
    if (!script.empty()) m.Script(script);
    m.ShowFrame();
    m.ShowFrame();
    auto player = test::Load(m);
    player->Tick();
    return player;
}

TEST(TextField, BoundVariableAndFieldFollowEachOther) {
    EditTextSpec e;
    e.variable = "speech";
    e.text = "HI";
    e.useOutlines = true;
    auto player = FieldMovie(e);
    EXPECT_EQ(player->GetVariable("speech"), "HI"); // an unset variable takes the field's text
    player->SetVariable("speech", "HELLO");
    // The field shows what the variable holds: five glyphs drawn.
    auto canvas = test::Render(*player, 100, 60);
    int painted = 0;
    for (uint32_t p : canvas.pixels) painted += p != test::Canvas::kSentinel;
    EXPECT_GT(painted, 100);
    const auto& def = DefinitionOf(*player);
    (void)def;
}

TEST(TextField, TypedKeysEditTheFocusedFieldAndItsVariable) {
    EditTextSpec e;
    e.x = 0, e.y = 0, e.w = 100, e.h = 20;
    e.variable = "name";
    e.maxLength = 4;
    auto player = FieldMovie(e);
    player->KeyDown('A', 'a'); // no field has the keyboard yet
    EXPECT_EQ(player->GetVariable("name"), "");
    player->Mouse(MouseEvent::Move, 10, 10);
    EXPECT_TRUE(player->TextCursor);
    player->Mouse(MouseEvent::LeftDown, 10, 10);
    player->Mouse(MouseEvent::LeftUp, 10, 10);
    for (char c : std::string("HOLE!")) player->KeyDown(c, c); // the fifth is past maxLength
    EXPECT_EQ(player->GetVariable("name"), "HOLE");
    player->KeyDown(0x08, 0);    // backspace
    player->KeyDown(0x25, 0);    // left
    player->KeyDown(0x2E, 0);    // delete: the L goes
    player->KeyDown(0x0D, '\r'); // enter: a single-line field takes no line break
    player->KeyDown('I', 'I');
    EXPECT_EQ(player->GetVariable("name"), "HOI");
    player->Mouse(MouseEvent::LeftDown, 50, 50); // elsewhere: the field lets the keyboard go
    player->KeyDown('X', 'X');
    EXPECT_EQ(player->GetVariable("name"), "HOI");
}

TEST(TextField, ReadOnlyFieldsTakeNoKeys) {
    EditTextSpec e;
    e.w = 100, e.h = 20;
    e.variable = "v";
    e.text = "T";
    e.readOnly = true;
    auto player = FieldMovie(e);
    player->Mouse(MouseEvent::Move, 10, 10);
    EXPECT_FALSE(player->TextCursor);
    player->Mouse(MouseEvent::LeftDown, 10, 10);
    player->KeyDown('A', 'A');
    EXPECT_EQ(player->GetVariable("v"), "T");
}

// Rows of the canvas with anything painted, as [first, last] runs.
std::vector<std::pair<int, int>> PaintedRows(const test::Canvas& c) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < c.height; ++y) {
        bool any = false;
        for (int x = 0; x < c.width && !any; ++x) any = c.At(x, y) != test::Canvas::kSentinel;
        if (!any) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

TEST(TextField, WordWrapBreaksAtSpacesAndTheBoxCutsWhatDoesNotFit) {
    struct Case {
        bool multiline, wordWrap;
        double height;
        size_t lines;
    } cases[] = {
        {true, true, 60, 3},  // "HI HI" / "HI HI" / "HI": three lines
        {true, true, 20, 1},  // only the first fits the box (scrolling shows the rest)
        {false, true, 60, 1}, // a single-line field does not wrap
        {true, false, 60, 1}, // nor does one without word wrap
    };
    for (const Case& c : cases) {
        EditTextSpec e;
        e.w = 50, e.h = c.height;
        e.sizePx = 10;
        e.text = "HI HI HI HI HI";
        e.multiline = c.multiline;
        e.wordWrap = c.wordWrap;
        e.useOutlines = true;
        auto player = FieldMovie(e);
        EXPECT_EQ(PaintedRows(test::Render(*player, 100, 60)).size(), c.lines) << c.multiline << c.wordWrap << c.height;
    }
}

// Where the lines of a field stand: the first and second line's leftmost
// and rightmost painted columns and the second line's top row.
struct LinePlaces {
    int left1 = -1, right1 = -1, left2 = -1, right2 = -1, top2 = -1;
};
LinePlaces PlacesOf(const test::Canvas& c) {
    LinePlaces p;
    const auto rows = PaintedRows(c);
    if (rows.size() != 2) return p;
    auto columns = [&](std::pair<int, int> band, int& left, int& right) {
        for (int y = band.first; y <= band.second; ++y)
            for (int x = 0; x < c.width; ++x)
                if (c.At(x, y) != test::Canvas::kSentinel) {
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
    };
    columns(rows[0], p.left1, p.right1);
    columns(rows[1], p.left2, p.right2);
    p.top2 = rows[1].first;
    return p;
}

// Margins, indents and leading from the tag, the HTML textformat tag or a
// TextFormat move the lines: each case against the same field without them.
TEST(TextField, MarginsIndentsAndLeadingPlaceTheLines) {
    struct Case {
        const char* what;
        bool html, right;
        double leftMargin, rightMargin, indent, leading; // the tag's, pixels
        std::string script;
        int left1, left2, right2, top2; // moved by, pixels
    };
    using namespace std::string_literals;
    const std::string setFormat = "Push \"f\", 0\nPush \"TextFormat\"\nNewObject\nSetVariable\n";
    auto member = [](const char* name, const char* value) {
        return "Push \"f\"\nGetVariable\nPush \""s + name + "\", " + value + "\nSetMember\n";
    };
    // Only the first character is given the format: a paragraph property reaches the whole paragraph.
    const std::string apply = "Push \"f\"\nGetVariable\nPush 1, 0, 3\nPush \"field\"\nGetVariable\n"
                              "Push \"setTextFormat\"\nCallMethod\nPop\n";
    const Case cases[] = {
        {"tag left margin", false, false, 10, 0, 0, 0, "", 10, 10, 10, 0},
        {"tag indent", false, false, 0, 0, 6, 0, "", 6, 0, 0, 0},
        {"tag leading", false, false, 0, 0, 0, 5, "", 0, 0, 0, 5},
        {"tag right margin, right aligned", false, true, 0, 8, 0, 0, "", -8, -8, -8, 0},
        {"html block indent and indent", true, false, 0, 0, 0, 0, "", 10, 4, 4, 0},
        {"TextFormat left margin and leading", false, false, 0, 0, 0, 0,
         setFormat + member("leftMargin", "3") + member("leading", "4") + apply, 3, 3, 3, 4},
        {"TextFormat right margin, right aligned", false, false, 0, 0, 0, 0,
         setFormat + member("rightMargin", "5") + member("align", "\"right\"") + apply, -5, -5, -5, 0},
    };
    auto render = [](const Case& c, bool plain) {
        EditTextSpec e;
        e.w = 50, e.h = 60;
        e.sizePx = 10;
        e.multiline = e.wordWrap = e.useOutlines = true;
        e.text = "HI HI HI HI"; // two lines of "HI HI"
        e.align = c.right || (plain && c.script.find("right") != std::string::npos) ? 1 : 0;
        if (c.html) {
            e.html = true;
            if (!plain) e.text = "<textformat blockindent=\"4\" indent=\"6\">" + e.text + "</textformat>";
        }
        if (!plain) {
            e.leftMarginPx = c.leftMargin, e.rightMarginPx = c.rightMargin;
            e.indentPx = c.indent, e.leadingPx = c.leading;
        }
        auto player = FieldMovie(e, plain ? "" : c.script);
        return PlacesOf(test::Render(*player, 100, 60));
    };
    for (const Case& c : cases) {
        const LinePlaces plain = render(c, true), moved = render(c, false);
        ASSERT_GE(plain.left1, 0) << c.what;
        ASSERT_GE(moved.left1, 0) << c.what;
        EXPECT_NEAR(moved.left1 - plain.left1, c.left1, 1) << c.what;
        EXPECT_NEAR(moved.left2 - plain.left2, c.left2, 1) << c.what;
        EXPECT_NEAR(moved.right2 - plain.right2, c.right2, 1) << c.what;
        EXPECT_NEAR(moved.top2 - plain.top2, c.top2, 1) << c.what;
    }
}

// Device-font text stands where the layout puts it: the margin and the
// indent of its paragraph move the canvas's origin, and only characters
// wholly inside the box are drawn, hscroll moving the text left.
TEST(TextField, DeviceTextStandsWhereTheLayoutPutsIt) {
    struct Recorder final : DeviceCanvas {
        std::vector<std::pair<double, std::u32string>> runs;
        TextMetrics Measure(const DeviceFont& font, std::u32string_view text) override {
            TextMetrics m;
            m.advances.assign(text.size(), font.pixelSize / 2);
            m.ascent = font.pixelSize * 0.8;
            m.descent = font.pixelSize * 0.2;
            return m;
        }
        bool DrawText(const DeviceFont&, std::u32string_view text, double x, double, Rgba, const Surface&) override {
            runs.emplace_back(x, text);
            return true;
        }
        bool DrawHairline(std::span<const Point>, Rgba, const Surface&) override { return false; }
    };
    struct Case {
        const char* html;
        int hscroll;
        double x; // pixels from the field's left
        const char32_t* drawn;
    } cases[] = {
        {"T", 0, 2, U"T"}, // the two-pixel gutter only
        {"<textformat leftmargin=\"10\" indent=\"5\">T</textformat>", 0, 17, U"T"},
        {"<textformat blockindent=\"3\" indent=\"-1\">T</textformat>", 0, 4, U"T"},
        {"ABCDEFGHIJ", 0, 2, U"ABCDEF"}, // six-pixel characters in a box of 40
        {"ABCDEFGHIJ", 10, 4, U"CDEFGH"},
    };
    for (const Case& c : cases) {
        EditTextSpec e;
        e.x = 20, e.w = 40, e.h = 30;
        e.fontClass = "_sans";
        e.html = true;
        e.text = c.html;
        auto player = FieldMovie(e);
        auto recorder = std::make_shared<Recorder>();
        player->Device = recorder;
        player->SetVariable("field.hscroll", std::to_string(c.hscroll));
        test::Render(*player, 100, 60);
        ASSERT_EQ(recorder->runs.size(), 1u) << c.html;
        EXPECT_NEAR(recorder->runs[0].first, 20 + c.x, 0.01) << c.html;
        EXPECT_EQ(recorder->runs[0].second, std::u32string(c.drawn)) << c.html;
    }
}

TEST(TextField, PasswordFieldsShowStars) {
    // The block font has no '*': a password field of it draws nothing.
    EditTextSpec e;
    e.w = 100, e.h = 20;
    e.text = "HI";
    e.useOutlines = true;
    e.password = true;
    auto player = FieldMovie(e);
    EXPECT_TRUE(PaintedRows(test::Render(*player, 100, 60)).empty());
}

} // namespace
} // namespace axplayer
