// Built-in classes through the engine: text counted in characters, XML,
// SharedObject, Selection, Date setters, the drawing API and the smaller
// Key and System methods. Each test compares what the movie traces.
#include <gtest/gtest.h>

#include "avm1_support.h"

namespace axplayer {
namespace {

using namespace test;
using namespace test::as;

// From SWF 6 on text is UTF-8 and scripts count its characters; SWF 5 text
// is bytes of the system code page and scripts count bytes.
TEST(Avm1Library, StringsCountCharactersFromSwf6AndBytesBefore) {
    const std::string s = Str("héllo wörld");
    auto CallOn = [](const std::string& object, const std::string& method, std::vector<std::string> items = {}) {
        for (std::string& item : items) item = Lit(item);
        return Call(object, method, items);
    };
    struct Case {
        std::string code; // leaves one value
        const char* swf8;
        const char* swf5;
    };
    const Case cases[] = {
        {s + "Push \"length\"\nGetMember", "11", "13"},
        {CallOn(s, "charAt", {"1"}), "é", "\xC3"},
        {CallOn(s, "charCodeAt", {"1"}), "233", "195"},
        {CallOn(s, "substr", {"1", "4"}), "éllo", "\xC3\xA9ll"},
        {CallOn(s, "substring", {"7", "20"}), "örld", "wörld"},
        {CallOn(s, "indexOf", {"\"w\""}), "6", "7"},
        {CallOn(s, "lastIndexOf", {"\"l\"", "5"}), "3", "4"},
        {CallOn(s, "slice", {"-4"}), "örld", "\xB6rld"},
        {CallOn(s, "split", {"\"ö\""}), "héllo w,rld", "héllo w,rld"},
        {CallOn(s, "split", {"\"\"", "2"}), "h,é", "h,\xC3"},
        {CallOn(s, "toUpperCase"), "HÉLLO WÖRLD", "HéLLO WöRLD"},
        {CallOn(Str("ÀÇΣЖ"), "toLowerCase"), "àçσж", "ÀÇΣЖ"},
        {CallOn(Path("String"), "fromCharCode", {"233", "0xD83D", "0xDE01"}), "é😁", "\xE9\xD8=\xDE\x01"},
        {"Push \"a😀b\", \"length\"\nGetMember", "4", "6"},
        {CallOn(Str("a😀b"), "charAt", {"3"}), "b", "\x98"},
        // Text that is not UTF-8 keeps its bytes.
        {CallOn(Str("\\xFFab"), "toUpperCase"),
         "\xFF"
         "AB",
         "\xFF"
         "AB"},
        {CallOn(Str("\\xFFaé"), "substr", {"1"}), "aé", "aé"},
        {"Push \"é\"\nStringLength", "1", "2"},
        {"Push \"é\"\nMBStringLength", "1", "2"},
        {"Push \"héllo\", 2, 3\nStringExtract", "éll", "\xC3\xA9l"},
        {"Push \"é\"\nMBCharToAscii", "233", "195"},
        {"Push 233\nMBAsciiToChar", "é", "\xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceOf(c.code + "\nTrace", 8), Lines{c.swf8}) << c.code;
        EXPECT_EQ(TraceOf(c.code + "\nTrace", 5), Lines{c.swf5}) << c.code;
    }
}

TEST(Avm1Library, XmlParsesNavigatesAndWritesTrees) {
    std::string script =
        SetVar("x", New("XML", {Str("<a k='v&amp;w'><b>hi &lt;there&gt;</b><c/></a>")})) +
        Print(Path("x.firstChild.nodeName")) + Print(Path("x.firstChild.attributes.k")) +
        Print(Path("x.firstChild.childNodes.length")) + Print(Path("x.firstChild.firstChild.firstChild.nodeValue")) +
        Print(Path("x.firstChild.lastChild.previousSibling.nodeName")) + Print(Path("x")) +
        // n = x.createElement("d"); n.attributes.z = 1; x.firstChild.firstChild.appendChild(n);
        SetVar("n", Call(Path("x"), "createElement", {Str("d")})) + SetMem(Path("n.attributes"), "z", Lit("1")) +
        Statement(Call(Path("x.firstChild.firstChild"), "appendChild", {Path("n")})) +
        Print(Path("n.parentNode.nodeName")) + Print(Path("x")) +
        // A node cannot go under its own descendant.
        Statement(Call(Path("n"), "appendChild", {Path("x.firstChild")})) + Print(Path("x.firstChild.nodeName")) +
        // c moves from a to b; removeNode takes the text out.
        Statement(Call(Path("x.firstChild.firstChild"), "appendChild", {Path("x.firstChild.lastChild")})) +
        Statement(Call(Path("x.firstChild.firstChild.firstChild"), "removeNode")) + Print(Path("x")) +
        Print(Call(Path("x.firstChild"), "cloneNode", {Lit("true")})) +
        // White space, declarations.
        SetVar("w", New("XML")) + SetMem(Path("w"), "ignoreWhite", Lit("true")) +
        Statement(Call(Path("w"), "parseXML", {Str("<?xml version='1.0'?>\\n<r>\\n  <s/> </r>")})) + Print(Path("w")) +
        Print(Path("w.status"));
    Lines expected = {"a",
                      "v&w",
                      "2",
                      "hi <there>",
                      "b",
                      "<a k=\"v&amp;w\"><b>hi &lt;there&gt;</b><c /></a>",
                      "b",
                      "<a k=\"v&amp;w\"><b>hi &lt;there&gt;<d z=\"1\" /></b><c /></a>",
                      "a",
                      "<a k=\"v&amp;w\"><b><d z=\"1\" /><c /></b></a>",
                      "<a k=\"v&amp;w\"><b><d z=\"1\" /><c /></b></a>",
                      "<?xml version='1.0'?><r><s /></r>",
                      "0"};
    EXPECT_EQ(TraceOf(script), expected);
}

// XML.status after a parse, and what was read before the fault stays.
TEST(Avm1Library, XmlStatusNamesTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"<a><b/></a>", "0 <a><b /></a>"},
        {"<a><b></a>", "-9 <a><b /></a>"},
        {"<a/></b>", "-10 <a />"},
        {"<a k='v>x", "-8 "},
        {"<a><!-- x", "-5 <a />"},
        {"<a><![CDATA[x", "-2 <a />"},
        {"<?xml x", "-3 "},
        {"<!DOCTYPE x", "-4 "},
        {"<a>&#233;&lt;&bogus;", "-9 <a>é&lt;&amp;bogus;</a>"},
    };
    for (auto [text, expect] : cases) {
        std::string script = SetVar("x", New("XML", {Str(text)})) +
                             Print(Path("x.status") + Str(" ") + "Add2\n" + Call(Path("x"), "toString") + "Add2\n");
        EXPECT_EQ(TraceOf(script), Lines{expect}) << text;
    }
    // Nesting past the limit is malformed, not a deep recursion.
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    EXPECT_EQ(TraceOf(SetVar("x", New("XML", {Str(deep)})) + Print(Path("x.status"))), Lines{"-6"});
}

TEST(Avm1Library, XmlLoadsThroughTheHostOnTheNextFrame) {
    // x = new XML(); x.onLoad = function (ok) { trace(ok + " " + this.firstChild.attributes.v); };
    // x.load("data.xml");
    swfgen::Movie m = OneScript(SetVar("x", New("XML")) + Path("x") + Str("onLoad") + R"(
        DefineFunction2 "" regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper ("ok"=r2) {
          Push r2, " ", r1, "firstChild"
          GetMember
          Push "attributes"
          GetMember
          Push "v"
          GetMember
          Add2
          Add2
          Trace
        }
        SetMember
    )" + Statement(Call(Path("x"), "load", {Str("data.xml")})) +
                                Print(Path("x.loaded")));
    Played r(m);
    std::vector<std::string> asked;
    r.player->OnReadText = [&](const std::string& url, std::string& text) {
        asked.push_back(url);
        text = "<r v='1'/>";
        return true;
    };
    r.Frames(2);
    EXPECT_EQ(asked, Lines{"data.xml"});
    EXPECT_EQ(r.traces, (Lines{"false", "true 1"}));
    EXPECT_EQ(r.Problems(), "");
}

// getLocal gives one object per name for the run; flush reports success.
TEST(Avm1Library, SharedObjectKeepsDataForTheRun) {
    std::string script = SetVar("so", Call(Path("SharedObject"), "getLocal", {Str("prefs")})) +
                         SetMem(Path("so.data"), "x", Lit("5")) + Print(Call(Path("so"), "flush")) +
                         Print(Call(Path("SharedObject"), "getLocal", {Str("prefs")}) + Str("data") + "GetMember\n" +
                               Str("x") + "GetMember\n") +
                         Print(Call(Path("so"), "getSize")) +
                         Print(Call(Path("SharedObject"), "getLocal", {Str("a b")})) +
                         Statement(Call(Path("so"), "clear")) + Print(Path("so.data.x"));
    EXPECT_EQ(TraceOf(script), (Lines{"true", "5", "2", "null", "undefined"}));
}

TEST(Avm1Library, SelectionMovesTheFocusBetweenClips) {
    swfgen::Movie m = WithEmptyClip();
    m.Script(Print(Call(Path("Selection"), "getFocus")) + Print(Call(Path("Selection"), "setFocus", {Path("mc")})) +
             Print(Call(Path("Selection"), "getFocus")) + Print(Call(Path("Selection"), "setFocus", {Str("nothing")})) +
             Print(Call(Path("Selection"), "getFocus")) +
             Statement(Call(Path("Selection"), "setFocus", {Lit("null")})) +
             Print(Call(Path("Selection"), "getFocus")));
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"null", "true", "_level0.mc", "false", "_level0.mc", "null"}));
    EXPECT_EQ(r.Problems(), "");
}

// Setters change the fields they are given and carry overflow into the
// next field, as dates do; no argument or a field beyond any date gives
// an invalid date.
TEST(Avm1Library, DateSettersCarryOverflowAndRejectInvalidFields) {
    // d = new Date(Date.UTC(2000, 0, 31, 12, 30, 15, 500)); d.<setter>(...);
    // trace(d.getUTCFullYear() + "/" + d.getUTCMonth() + "/" + d.getUTCDate() + " " + d.getUTCHours() + ":" +
    //       d.getUTCMinutes() + ":" + d.getUTCSeconds() + "." + d.getUTCMilliseconds());
    auto shown = [](const std::string& setter, const std::vector<std::string>& args) {
        std::vector<std::string> fields = {"2000", "0", "31", "12", "30", "15", "500"};
        for (std::string& f : fields) f = Lit(f);
        std::string code = SetVar("d", New("Date", {Call(Path("Date"), "UTC", fields)}));
        std::vector<std::string> items;
        for (const std::string& a : args) items.push_back(Lit(a));
        code += Statement(Call(Path("d"), setter, items));
        const char* getters[] = {"getUTCFullYear", "getUTCMonth",   "getUTCDate",        "getUTCHours",
                                 "getUTCMinutes",  "getUTCSeconds", "getUTCMilliseconds"};
        const char* separators[] = {"/", "/", " ", ":", ":", "."};
        std::string expr = Call(Path("d"), getters[0]);
        for (int i = 0; i < 6; ++i) expr += Str(separators[i]) + "Add2\n" + Call(Path("d"), getters[i + 1]) + "Add2\n";
        return TraceOf(code + Print(expr));
    };
    struct Case {
        const char* setter;
        std::vector<std::string> args;
        const char* expect;
    };
    const Case cases[] = {
        {"setUTCMonth", {"1"}, "2000/2/2 12:30:15.500"},
        {"setUTCFullYear", {"2001", "1", "29"}, "2001/2/1 12:30:15.500"},
        {"setUTCDate", {"0"}, "1999/11/31 12:30:15.500"},
        {"setUTCHours", {"-1"}, "2000/0/30 23:30:15.500"},
        {"setUTCMinutes", {"90", "0"}, "2000/0/31 13:30:0.500"},
        {"setUTCSeconds", {"59", "999"}, "2000/0/31 12:30:59.999"},
        {"setUTCMilliseconds", {"1500"}, "2000/0/31 12:30:16.500"},
        {"setUTCHours", {}, "NaN/NaN/NaN NaN:NaN:NaN.NaN"},
        {"setUTCFullYear", {"1e300"}, "NaN/NaN/NaN NaN:NaN:NaN.NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.setter, c.args), Lines{c.expect}) << c.setter;

    // Local time: d = new Date(2000, 0, 31, 12); d.setHours(25); d.setYear(99);
    std::string local = SetVar("d", New("Date", {Lit("2000"), Lit("0"), Lit("31"), Lit("12")})) +
                        Statement(Call(Path("d"), "setHours", {Lit("25")})) +
                        Statement(Call(Path("d"), "setYear", {Lit("99")})) + Print(Call(Path("d"), "getFullYear")) +
                        Print(Call(Path("d"), "getMonth")) + Print(Call(Path("d"), "getDate")) +
                        Print(Call(Path("d"), "getHours"));
    EXPECT_EQ(TraceOf(local), (Lines{"1999", "1", "1", "1"}));
}

// Natively each KeyDown of a toggle key switches it; the control asks the
// system instead.
TEST(Avm1Library, KeyIsToggledFollowsTheToggleKeys) {
    swfgen::Movie m(100, 100, 10, 8);
    m.ShowFrame();
    m.Script(Print(Call(Path("Key"), "isToggled", {Lit("20")})));
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    r.player->KeyDown(20, 0);
    r.player->KeyUp(20);
    r.Frames(1);
    EXPECT_EQ(r.traces, Lines{"true"});
    r.player->GotoFrame(0);
    r.player->KeyToggled = [](int vk) { return vk == 144; };
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"true", "false"}));
}

// The drawing API paints through the player's shape path: fills in the
// order drawn, an open fill closed back to its start, strokes, gradients;
// bounds and hit tests see the drawing, and clear() takes it away.
TEST(Avm1Library, DrawingApiPaintsIntoTheClip) {
    auto on = [](const std::string& method, const std::vector<std::string>& items = {}) {
        std::vector<std::string> args;
        for (const std::string& i : items) args.push_back(Lit(i));
        return Statement(Call(Path("this"), method, args));
    };
    auto path = [&](std::vector<std::pair<int, int>> points) {
        std::string code = on("moveTo", {std::to_string(points[0].first), std::to_string(points[0].second)});
        for (size_t i = 1; i < points.size(); ++i)
            code += on("lineTo", {std::to_string(points[i].first), std::to_string(points[i].second)});
        return code;
    };
    swfgen::Movie m(200, 200, 10, 8);
    m.Script(on("beginFill", {"0xFF0000", "100"}) + path({{10, 10}, {50, 10}, {50, 50}, {10, 50}}) + on("endFill") +
             on("lineStyle", {"4", "0x0000FF", "100"}) + path({{60, 60}, {90, 90}}) + on("lineStyle") +
             // Drawn the other way round and left open: endFill closes it.
             on("beginFill", {"0x00FF00", "100"}) + path({{120, 120}, {120, 160}, {160, 160}}) + on("endFill") +
             // beginGradientFill("linear", [0xFF0000, 0x0000FF], [100, 100], [0, 255],
             //                   {matrixType: "box", x: 0, y: 100, w: 100, h: 50, r: 0});
             "Push \"matrixType\", \"box\", \"x\", 0, \"y\", 100, \"w\", 100, \"h\", 50, \"r\", 0, 6\n"
             "InitObject\nPush 255, 0, 2\nInitArray\nPush 100, 100, 2\nInitArray\nPush 0x0000FF, 0xFF0000, 2\n"
             "InitArray\nPush \"linear\", 5, \"this\"\nGetVariable\nPush \"beginGradientFill\"\nCallMethod\nPop\n" +
             path({{0, 100}, {100, 100}, {100, 150}, {0, 150}}) + on("endFill") + Print(Path("_width")) +
             Print(Call(Path("this"), "hitTest", {Lit("30"), Lit("30"), Lit("true")})) +
             Print(Call(Path("this"), "hitTest", {Lit("100"), Lit("30"), Lit("true")})));
    m.ShowFrame();
    m.Script(on("clear") + Print(Path("_width")) + "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"160", "true", "false"}));
    Canvas c = Render(*r.player, 200, 200);
    EXPECT_EQ(c.At(30, 30), 0xFFFF0000u);
    EXPECT_EQ(c.At(75, 75), 0xFF0000FFu);
    EXPECT_EQ(c.At(125, 155), 0xFF00FF00u);
    EXPECT_EQ(c.At(155, 125), Canvas::kSentinel) << "outside the closed triangle";
    EXPECT_EQ(c.At(100, 30), Canvas::kSentinel);
    EXPECT_GT(Red(c.At(5, 125)), 200);
    EXPECT_GT(Blue(c.At(95, 125)), 200);
    r.Frames(1);
    EXPECT_EQ(r.traces.back(), "0");
    EXPECT_EQ(Render(*r.player, 200, 200).At(30, 30), Canvas::kSentinel);
    EXPECT_EQ(r.Problems(), "");
}

// A field made by createTextField is a TextField: its properties read and
// write the field, TextFormat objects carry formats both ways, and
// removeTextField takes it away.
TEST(Avm1Library, TextFieldsAndTextFormatsReadAndWriteTheField) {
    const std::string made = Statement(
        Call(Path("this"), "createTextField", {Str("label"), Lit("1"), Lit("10"), Lit("20"), Lit("100"), Lit("30")}));
    struct Case {
        std::string script;
        Lines traces;
    };
    const Case cases[] = {
        {Print(Path("label._x")) + Print(Path("label._y")) + Print(Path("label._width")) + Print(Path("label.type")) +
             Print(Path("label._name")) + Print(Path("label.autoSize")) + Print(Path("label.text")),
         {"10", "20", "100", "dynamic", "label", "none", ""}},
        {SetMem(Path("label"), "text", Str("Hello")) + Print(Path("label.text")) + Print(Path("label.length")) +
             SetMem(Path("label"), "autoSize", Lit("true")) + Print(Path("label.autoSize")) +
             SetMem(Path("label"), "autoSize", Str("CENTER")) + Print(Path("label.autoSize")),
         {"Hello", "5", "left", "center"}},
        {SetMem(Path("label"), "text", Str("Hello")) +
             SetVar("f", New("TextFormat", {Str("Arial"), Lit("20"), Lit("16711680"), Lit("true")})) +
             Print(Path("f.italic")) + Statement(Call(Path("label"), "setTextFormat", {Path("f")})) +
             SetVar("g", Call(Path("label"), "getTextFormat")) + Print(Path("g.font")) + Print(Path("g.size")) +
             Print(Path("g.color")) + Print(Path("g.bold")) + Print(Path("g.italic")),
         {"null", "Arial", "20", "16711680", "true", "false"}},
        {SetMem(Path("label"), "textColor", Lit("65280")) + Print(Path("label.textColor")) +
             SetMem(Path("label"), "type", Str("input")) + Print(Path("label.type")) +
             Print(Path("label") + Path("TextField") + "InstanceOf\n"),
         {"65280", "input", "true"}},
        {Statement(Call(Path("label"), "removeTextField")) + Print(Path("label")), {"undefined"}},
    };
    for (const Case& c : cases) {
        Played r(OneScript(made + c.script));
        r.Frames(1);
        EXPECT_EQ(r.traces, c.traces) << c.script;
        EXPECT_EQ(r.Problems(), "") << c.script;
    }
}

// A script-made bubble: background and border in the colours the script
// gives, drawn in the field's box.
TEST(Avm1Library, TextFieldBackgroundAndBorderTakeTheirColours) {
    const std::string script =
        Statement(
            Call(Path("this"), "createTextField", {Str("t"), Lit("1"), Lit("10"), Lit("10"), Lit("50"), Lit("30")})) +
        SetMem(Path("t"), "background", Lit("true")) + SetMem(Path("t"), "backgroundColor", Lit("0xFFFF00")) +
        SetMem(Path("t"), "border", Lit("true")) + SetMem(Path("t"), "borderColor", Lit("0x0000FF")) +
        Print(Path("t.backgroundColor")) + Print(Path("t.borderColor"));
    Played r(OneScript(script));
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"16776960", "255"}));
    Canvas shown = Render(*r.player, 200, 200);
    EXPECT_EQ(shown.At(30, 25), 0xFFFFFF00u);
    EXPECT_EQ(shown.At(5, 5), Canvas::kSentinel);
    bool blueEdge = false;
    // The outline is a hairline on the box's edge, half on each pixel beside it.
    for (int x = 8; x < 13; ++x) blueEdge |= Blue(shown.At(x, 25)) > 0x80 && Red(shown.At(x, 25)) < 0x40;
    EXPECT_TRUE(blueEdge);
    EXPECT_EQ(r.Problems(), "");
}

// A field's object outlives the collector while the field lives: what a
// script put on it is still there after a frame that made much garbage.
TEST(Avm1Library, FieldObjectsSurviveTheCollector) {
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(Statement(Call(Path("this"), "createTextField",
                            {Str("t"), Lit("1"), Lit("0"), Lit("0"), Lit("50"), Lit("20")})) +
             SetMem(Path("t"), "note", Str("kept")) + SetMem(Path("t"), "text", Str("shown")) + R"(
        Push "i", 0
        SetVariable
      top:
        Push "i"
        GetVariable
        Push 60000
        Less2
        Not
        If done
        Push 0
        InitObject
        Pop
        Push "i", "i"
        GetVariable
        Increment
        SetVariable
        Jump top
      done:
    )");
    m.ShowFrame();
    m.Script(Print(Path("t.note")) + Print(Path("t.text")) + "Stop\n").ShowFrame();
    Played r(m);
    r.Frames(2);
    EXPECT_EQ(r.traces, (Lines{"kept", "shown"}));
    EXPECT_EQ(r.Problems(), "");
}

// A key that changes an input field calls its onChanged with the field;
// a key that changes nothing does not.
TEST(Avm1Library, TypedKeysCallTheFieldsOnChanged) {
    swfgen::Movie m(100, 100, 10, 8);
    m.Script(Statement(Call(Path("this"), "createTextField",
                            {Str("t"), Lit("1"), Lit("0"), Lit("0"), Lit("100"), Lit("20")})) +
             SetMem(Path("t"), "type", Str("input")) + Path("t") + Str("onChanged") +
             "DefineFunction \"\" (\"f\") {\n" + Print(Str("changed ") + Path("f.text") + "Add2\n") + "}\nSetMember\n" +
             "Stop\n");
    m.ShowFrame();
    Played r(m);
    r.Frames(1);
    Render(*r.player, 100, 100);
    r.player->Mouse(MouseEvent::LeftDown, 10, 10);
    r.player->Mouse(MouseEvent::LeftUp, 10, 10);
    r.player->KeyDown('H', 'H');
    r.player->KeyDown('I', 'I');
    r.player->KeyDown(0x25, 0); // left: the text stays
    EXPECT_EQ(r.traces, (Lines{"changed H", "changed HI"}));
    EXPECT_EQ(r.Problems(), "");
}

// autoSize fits the box to the text: its width follows the text, and
// without autoSize the box keeps the size it was given.
TEST(Avm1Library, AutoSizeFitsTheBoxToTheText) {
    const std::string script =
        Statement(
            Call(Path("this"), "createTextField", {Str("t"), Lit("1"), Lit("0"), Lit("0"), Lit("300"), Lit("100")})) +
        SetMem(Path("t"), "text", Str("Hi")) + Print(Path("t._width")) + SetMem(Path("t"), "autoSize", Str("left")) +
        Print(Path("t._width") + Lit("300") + "Less2\n") + SetMem(Path("t"), "text", Str("Hi there, more text")) +
        Print(Path("t._width") + Lit("100") + "Greater\n") + Print(Path("t._height") + Lit("100") + "Less2\n");
    Played r(OneScript(script));
    r.Frames(1);
    EXPECT_EQ(r.traces, (Lines{"300", "true", "true", "true"}));
    EXPECT_EQ(r.Problems(), "");
}

} // namespace
} // namespace axplayer
