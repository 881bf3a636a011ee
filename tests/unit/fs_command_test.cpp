/*
 * Tests the FS command argument helpers and the dispatcher built on them. The helpers cover comma
 * fields, whole and leading numbers, number arguments that may name variables, key codes, boolean
 * words, underscore-escaped text and the DDE form. The dispatcher cases then run commands one at a
 * time through Dispatch and compare each one's logged host actions and the state it changed, such
 * as movement, drag, menu, player behaviour and the custom display mode.
 */
#include <gtest/gtest.h>

#include "commands/escaped_text.h"
#include "commands/fs_command_args.h"
#include "fake_command_host.h"

namespace ax {
namespace {

using Log = std::vector<std::string>;

using test::Dispatch;

// Fields count from 1 and an index past the end returns the last field; an empty field between two
// commas stays empty.
TEST(CommandArgs, FieldsNumbersAndKeys) {
    EXPECT_EQ(ArgField("a,b", 1), "a");
    EXPECT_EQ(ArgField("a,b", 2), "b");
    EXPECT_EQ(ArgField("a,b", 3), "b"); // the last field again
    EXPECT_EQ(ArgField("", 2), "");
    EXPECT_EQ(ArgField("a,,c", 2), "");

    // Leading spaces are skipped; "$", "0x" and a bare "x" mark hex; trailing text or no digits
    // gives nothing. Decimal must fit a signed 32-bit value, so 2147483648 is refused, while hex
    // $FFFFFFFF wraps to -1.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } numbers[] = {{"42", 42},         {"  -7", -7},
                   {"$1F", 31},        {"0x10", 16},
                   {"x10", 16},        {"12px", {}},
                   {"", {}},           {"2147483647", INT32_MAX},
                   {"2147483648", {}}, {"-2147483648", INT32_MIN},
                   {"-", {}},          {"$FFFFFFFF", -1}};
    for (const auto& c : numbers) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text;
    EXPECT_EQ(LeadingNumber("12px"), 12);
    EXPECT_EQ(LeadingNumber("px"), 0);
    // Digits are read only while the value surely fits, so eleven nines stop after nine; text with
    // no leading digits gives 0.
    EXPECT_EQ(LeadingNumber("99999999999"), 999999999); // stops before it leaves 32 bits

    // ReadNumberArg uses a literal number as it is, or else reads the named variable's leading
    // number: "15 apples" gives 15, and a value with no digits or a missing variable gives 0.
    auto vars = [](const std::string& name) -> std::optional<std::string> {
        if (name == "n") return "2";
        if (name == "partly") return "15 apples";
        if (name == "words") return "none";
        return std::nullopt;
    };
    EXPECT_EQ(ReadNumberArg("5", vars), 5);
    EXPECT_EQ(ReadNumberArg("n", vars), 2);
    EXPECT_EQ(ReadNumberArg("partly", vars), 15);
    EXPECT_EQ(ReadNumberArg("words", vars), 0);
    EXPECT_EQ(ReadNumberArg("missing", vars), 0);

    // One character gives its own code ('A' is 65), a number is taken as the code itself, and
    // anything else returns the default passed in.
    EXPECT_EQ(KeyCodeArg("A", 7), 65);
    EXPECT_EQ(KeyCodeArg("13", 7), 13);
    EXPECT_EQ(KeyCodeArg("x1", 7), 7);
    EXPECT_EQ(KeyCodeArg("", 7), 7);
    // Spaces and case are ignored, but a word that is not a boolean gives nullopt rather than
    // false.
    EXPECT_EQ(BooleanWord(" TRUE "), true);
    EXPECT_EQ(BooleanWord("yes"), std::nullopt);
}

TEST(CommandArgs, EscapedTextAndTheDdeForm) {
    // The same mapping to single bytes as FakeCommandHost::WideToAnsi.
    auto latin1 = [](const std::u16string& w) {
        std::string out;
        for (char16_t c : w) out += c < 256 ? char(c) : '?';
        return out;
    };
    // Each "_" with two hex digits is one byte, and the bytes are read as UTF-8 before being
    // narrowed: c3 a9 is U+00E9, giving the byte E9. An escape with one digit or with non-hex
    // digits stays as written. The start position counts from 1, so with 4 the first "_41" is left
    // alone and only "_42" becomes B.
    EXPECT_EQ(DecodeEscapedText("caf_c3_a9", 1, latin1), "caf\xE9");
    EXPECT_EQ(DecodeEscapedText("a_41b", 1, latin1), "aAb");
    EXPECT_EQ(DecodeEscapedText("x_4", 1, latin1), "x_4");
    EXPECT_EQ(DecodeEscapedText("a_zz", 1, latin1), "a_zz");
    EXPECT_EQ(DecodeEscapedText("_41_42", 4, latin1), "_41B");
    EXPECT_EQ(DecodeEscapedText("_e2_82_ac", 1, latin1), "?"); // U+20AC, outside this page
    EXPECT_EQ(DecodeEscapedText("_e2", 1, latin1), "\xE2");    // a cut sequence stands for itself

    // The "dde:" prefix ignores case but the program and topic must match exactly. After the topic
    // comes either nothing or a quoted document followed by more text; an unclosed quote, a
    // document with nothing after it, or having no names all fail.
    const std::pair<std::string, std::string> names{"prog", "topic"};
    EXPECT_TRUE(IsDdeForm("dde:prog:topic:", names));
    EXPECT_TRUE(IsDdeForm("DDE:prog:topic: \"doc\" x", names));
    EXPECT_FALSE(IsDdeForm("dde:prog:topic:\"doc\"", names)); // nothing after the document
    EXPECT_FALSE(IsDdeForm("dde:prog:topic:\"doc", names));
    EXPECT_FALSE(IsDdeForm("dde:Prog:topic:", names));
    EXPECT_FALSE(IsDdeForm("dde:prog:topic:", std::nullopt));
}

// Command names are trimmed and matched regardless of case. Only exec and do look for the
// "tcommand:", "t:" and "tw:" prefixes. An exec without a prefix runs its text as a command line,
// while a prefixed unknown sub-command does nothing.
TEST(Dispatcher, PrefixesRecogniseSubCommandsOnlyForExecAndDo) {
    Dispatch d;
    EXPECT_EQ(d.Run(" Quit ", ""), Log{"close"});
    EXPECT_EQ(d.Run("exec", "tcommand:setcaption:Hello World"), Log{"caption Hello World"});
    EXPECT_EQ(d.Run("exec", "TCommand:SETCAPTION:x"), Log{"caption x"});
    EXPECT_EQ(d.Run("do", "t:quit"), Log{"close"});
    EXPECT_EQ(d.Run("setmovement", "t:quit"), Log{});
    EXPECT_EQ(d.Run("exec", "notepad.exe readme.txt"), Log{"run notepad.exe readme.txt"});
    EXPECT_EQ(d.Run("exec", "tcommand:notepad.exe"), Log{});
    EXPECT_EQ(d.Run("exec", "tw:minimize"), Log{"minimize"});
    // Newer players escape the argument; the prefix is found after decoding.
    EXPECT_EQ(d.Run("exec", "t_3aquit"), Log{"close"});
    // On an older player the escaped argument is not decoded, so it has no prefix and is run as a
    // command line.
    d.host.player6 = false;
    EXPECT_EQ(d.Run("exec", "t_3aquit"), Log{"run t_3aquit"});
    // Once the host has DDE names, an exec in the DDE form for them logs nothing.
    d.host.ddeNames = std::pair<std::string, std::string>{"a", "b"};
    EXPECT_EQ(d.Run("exec", "dde:a:b:"), Log{});
    // This sub-command changes only the movement state and logs nothing.
    EXPECT_EQ(d.Run("do", "t:disablepredefinedmovement"), Log{});
    EXPECT_TRUE(d.movement.MovementOff);
}

// The spec reaches the host unchanged, backslashes included. Through "tcommand:" the write is lazy
// and through "tw:" it is not. ReadReg passes the spec on and then stores the host's answer as the
// memory file ReadReg.txt.
TEST(Dispatcher, RegistryCommandsKeepTheirTextAndAnswerInMemory) {
    Dispatch d;
    EXPECT_EQ(d.Run("exec", "tcommand:WriteReg:HKEY_CURRENT_USER\\Software\\Demo\\Score=10"),
              Log{"writereg lazy HKEY_CURRENT_USER\\Software\\Demo\\Score=10"});
    EXPECT_EQ(d.Run("exec", "tw:writereg:Software\\X\\v=1"), Log{"writereg Software\\X\\v=1"});
    EXPECT_EQ(d.Run("exec", "t:readreg:Software\\Demo\\Score=none"),
              (Log{"readreg Software\\Demo\\Score=none", "file ReadReg.txt RegFound=nothing&RegValue="}));
}

// The word is matched despite its mixed case, underscores and spaces. A parameter that is no
// number leaves the bounce speed and step at 5. getmovement writes the word and the parameter into
// the two named variables, and a mode with no word sets neither.
TEST(Dispatcher, MovementWordsParametersAndTheirDefaults) {
    Dispatch d;
    d.Run("setmovement", "on_top_of Other Windows,3");
    EXPECT_EQ(d.movement.MovementMode, 2);
    EXPECT_EQ(d.movement.LandingBounce, 3);
    d.Run("setmovement", "bouncing,abc");
    EXPECT_EQ(d.movement.MovementMode, 3);
    EXPECT_EQ(d.movement.BounceSpeed, 5);
    EXPECT_EQ(d.movement.StepX, 5);
    d.Run("setmovement", "flying,9");
    EXPECT_EQ(d.movement.MovementMode, 3); // unknown words change nothing
    d.Run("setmovement", "followthemousecursor,10");
    EXPECT_EQ(d.Run("getmovement", "m,p"), (Log{"set m=followthemousecursor", "set p=10"}));
    d.movement.MovementMode = 9;
    EXPECT_EQ(d.Run("getmovement", "m,p"), Log{});
}

// setxy keeps the 200 x 150 size and reads "vx" as a variable holding 10, and setsize keeps the
// corner; both rebuild the frame buffer, setrect does not. getrect writes left, right, top and
// bottom in turn into its one variable.
TEST(Dispatcher, WindowCommandsChangeAndReportTheWindow) {
    Dispatch d;
    d.host.variables["vx"] = "10";
    EXPECT_EQ(d.Run("fas.win.setxy", "vx,20"), (Log{"bounds 10,20,210,170", "framebuffer"}));
    EXPECT_EQ(d.Run("dazevude.setsize", "50,60"), (Log{"bounds 10,20,60,80", "framebuffer"}));
    EXPECT_EQ(d.Run("fas.win.setrect", "1,2,3,4"), (Log{"bounds 1,2,3,4"}));
    EXPECT_EQ(d.Run("fas.win.getrect", "a"), (Log{"set a=1", "set a=3", "set a=2", "set a=4"}));
    // morpheus runs its argument as a command with its own arguments, so the 2 x 2 window from
    // setrect moves to 10,20; commands such as quit are not run this way.
    EXPECT_EQ(d.Run("morpheus", "fas.win.setxy 10,20"), (Log{"bounds 10,20,12,22", "framebuffer"}));
    EXPECT_EQ(d.Run("morpheus", "quit"), Log{});
    // Right and Bottom put the 2 x 2 window against the monitor's corner, 1024 - 2 and 768 - 2;
    // the unrecognised " top" leaves the top at 766.
    EXPECT_EQ(d.Run("fas.win.pos", "Right,Bottom"), (Log{"bounds 1022,766,1024,768", "framebuffer"}));
    EXPECT_EQ(d.Run("fas.win.pos", "left, top"), (Log{"bounds 0,766,2,768", "framebuffer"})); // " top" is no word
    EXPECT_EQ(d.Run("fas.win.ontop", "TRUE"), Log{"ontop"});
    EXPECT_EQ(d.Run("fas.win.ontop", "maybe"), Log{});
    // The variables are set in the order left, right, top, bottom, and the success flag comes
    // last.
    EXPECT_EQ(d.Run("getworkarea", "ok,l,t,r,b"), (Log{"set l=0", "set r=1024", "set t=0", "set b=728", "set ok=1"}));
    d.Run("getnrwindows", "ok,n");
    EXPECT_EQ(d.host.variables["n"], "2");
    // The index is read through ReadNumberArg, so "n" holding 2 picks the second listed window,
    // 20,30 to 40,50; an index of 3 is past the two windows and sets nothing, not even ok.
    EXPECT_EQ(d.Run("getwindowrectangle", "ok,n,l,t,r,b"),
              (Log{"set l=20", "set r=40", "set t=30", "set b=50", "set ok=1"}));
    EXPECT_EQ(d.Run("getwindowrectangle", "ok,3,l,t,r,b"), Log{});
    // The move is relative to the window at 0,766 left by the pos command, giving 5 and 761.
    // moveplayerto keeps INT32_MAX as it is, and "x" names no variable and reads as 0.
    EXPECT_EQ(d.Run("moveplayerby", "5,-5"), Log{"move 5,761"});
    EXPECT_EQ(d.Run("moveplayerto", "2147483647,x"), Log{"move 2147483647,0"});
}

TEST(Dispatcher, NotificationsMenusAndBehaviour) {
    Dispatch d;
    // "A" sets 65, and "x1", which is neither one character nor a number, leaves the key as it
    // was.
    d.Run("setdragnotificationkey", "A");
    EXPECT_EQ(d.drag.DragKey, 65);
    d.Run("setdragnotificationkey", "x1");
    EXPECT_EQ(d.drag.DragKey, 65);
    // The whole argument becomes the variable name, commas and all.
    d.Run("setmovenotificationhorizontal", "dx,with,commas");
    EXPECT_EQ(d.movement.MoveVarX, "dx,with,commas");
    // Names are trimmed, and the empty name and the repeated "One" are skipped, leaving two items;
    // the rename trims the new name as well.
    d.Run("addmenuitems", " One , Two,,One");
    d.Run("checkmenuitems", "Two");
    d.Run("renmenuitem", "One, Uno ");
    ASSERT_EQ(d.dispatcher.State.CustomMenu.size(), 2u);
    EXPECT_EQ(d.dispatcher.State.CustomMenu[0].name, "Uno");
    EXPECT_TRUE(d.dispatcher.State.CustomMenu[1].checked);
    d.Run("delmenuitems", "Uno");
    EXPECT_EQ(d.dispatcher.State.CustomMenu.size(), 1u);
    // A single argument serves as both text and title.
    EXPECT_EQ(d.Run("balloon", "Hi"), Log{"balloon Hi|Hi|1"});
    EXPECT_EQ(d.Run("balloon", "a,b,Error,false"), Log{"balloon a|b|19"});
    // The last dot of the first field splits the target path from the label.
    d.Run("fas.event.spritebound", "_root.clip.bounds,box");
    EXPECT_EQ(d.dispatcher.State.SpriteBounds.target, "_root.clip");
    EXPECT_EQ(d.dispatcher.State.SpriteBounds.label, "bounds");

    d.switches.AlwaysOnTop = 1;
    // Bottom placement clears the always-on-top switch and sets AlwaysAtBottom, and the window is
    // sent to the bottom twice; the numeric form 3 then puts AlwaysAtBottom back to 0 and places
    // the window topmost.
    EXPECT_EQ(d.Run("setplayerbehavior", "Always_At Bottom"), (Log{"z bottom", "z bottom"}));
    EXPECT_EQ(d.switches.AlwaysOnTop, 0);
    EXPECT_EQ(d.settings.AlwaysAtBottom(), 1);
    EXPECT_EQ(d.Run("setplayerbehavior", "3"), Log{"z topmost"}); // the saved values are back
    EXPECT_EQ(d.settings.AlwaysAtBottom(), 0);
}

TEST(Dispatcher, FullScreenAndTheCustomDisplayMode) {
    Dispatch d;
    d.dispatcher.State.CustomMode = {640, 480, 16};
    // The size matches the custom mode and no depth is given, so full screen is simply entered.
    // Once already full screen, a different mode leaves and re-enters it; the new depth is kept in
    // CustomMode and the settings field becomes -1, which ChooseDisplayMode reads as the custom
    // mode without fallback.
    EXPECT_EQ(d.Run("fullscreen", "640,480"), Log{"fullscreen on"});
    EXPECT_EQ(d.Run("fullscreen", "640,480,32"), (Log{"fullscreen off", "fullscreen on"}));
    EXPECT_EQ(d.dispatcher.State.CustomMode.depth, 32);
    EXPECT_EQ(d.settings.FullScreenDisplayMode(), -1);
    EXPECT_EQ(d.Run("fullscreen", "false"), Log{"fullscreen off"});
    EXPECT_EQ(d.Run("togglefullscreen", ""), Log{"fullscreen on"});
    // The sub-command's arguments follow its first comma, and 800 x 600 is a new mode, so full
    // screen is left and entered again.
    EXPECT_EQ(d.Run("exec", "t:fullscreen,800,600"), (Log{"fullscreen off", "fullscreen on"}));
}

} // namespace
} // namespace ax
