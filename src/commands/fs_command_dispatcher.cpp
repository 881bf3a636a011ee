/*
 * Routes each FSCommand from the movie. OnFSCommand trims and lowercases the command and may
 * unescape an exec argument. It then passes prefixed exec or do text to SubCommand, or runs an
 * exec argument that is neither prefixed nor in the DDE form as a command line, which ends the
 * dispatch. Text that goes on passes through MovementCommand and MenuCommand, and then
 * WindowCommand or, when that declines, RuntimeCommand. Answers reach the movie through
 * host_.SetVariable. Lasting effects go into State and into the referenced settings, switches,
 * movement, drag and bar objects.
 */
#include "commands/fs_command_dispatcher.h"

#include "commands/fs_command_args.h"
#include "commands/registry_spec.h"

namespace ax {
namespace {

constexpr uint32_t kNoSoundFlag = 16; // NIIF_NOSOUND

struct Prefix {
    std::string_view text;
    bool wide;
};
// The wide flag marks the prefixes whose sub-command skips ReplyMessage and writes registry values
// without lazy writing.
constexpr Prefix kPrefixes[] = {{"tcommandw:", true}, {"tw:", true}, {"tcommand:", false}, {"t:", false}};

// Only the first ten characters are lowered, which is the length of the longest prefix,
// "tcommandw:".
const Prefix* SubCommandPrefix(const std::string& cmd, const std::string& text) {
    if (cmd != "exec" && cmd != "do") return nullptr;
    const std::string lower = Lower(text.substr(0, 10));
    for (const Prefix& p : kPrefixes)
        if (lower.compare(0, p.text.size(), p.text) == 0) return &p;
    return nullptr;
}

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The comma fields of a text: one more than its commas, none when it is empty.
std::vector<std::string> AllFields(std::string_view text) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        fields.emplace_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Unlike ArgField, a trailing comma adds a final empty field: "a," gives "a" and "".
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

} // namespace

int32_t FSCommandDispatcher::Number(std::string_view field) {
    // A field that is not a number is read as the name of a movie variable, fetched through the
    // host.
    return ReadNumberArg(field, [this](const std::string& name) { return host_.GetVariable(name); });
}

void FSCommandDispatcher::OnFSCommand(const std::string& command, const std::string& args) {
    std::string cmd = Lower(Trim(command));
    std::string text = args;
    const Prefix* prefix = SubCommandPrefix(cmd, text);
    // Only an unprefixed exec from a version 6 or newer player is unescaped. The prefix is then
    // looked for again, so a prefix spelled with escapes is still found.
    if (cmd == "exec" && !prefix && host_.PlayerIs6OrNewer()) {
        text = DecodeEscapedText(text, 1, [this](const std::u16string& w) { return host_.WideToAnsi(w); });
        prefix = SubCommandPrefix(cmd, text);
    }
    if (prefix) {
        if (!prefix->wide) host_.ReplyMessage();
        // Only a plug-in claiming the sub-command stops here; otherwise the unchanged cmd and text
        // continue to the name-based handlers.
        if (!SubCommand(text.substr(prefix->text.size()), prefix->wide)) return;
    } else if (!IsDdeForm(text, host_.DdeNames()) && cmd == "exec") {
        host_.RunCommandLine(text);
        return;
    }

    MovementCommand(cmd, text);
    // A menu command uses up its argument, so the later handlers see empty text.
    if (MenuCommand(cmd, text)) text.clear();
    std::string v = text;
    if (cmd == "morpheus") {
        // Any command name of the table inside the argument: "morpheus" "fas.win.setxy 10,20".
        const size_t blank = text.find(' ');
        cmd = blank == std::string::npos ? std::string() : Lower(text.substr(0, blank));
        v = blank == std::string::npos ? text : text.substr(blank + 1);
    }
    if (!WindowCommand(cmd, v)) RuntimeCommand(cmd, v);
}

bool FSCommandDispatcher::SubCommand(std::string sub, bool widePrefix) {
    if (CallPluginCommandHandlers && CallPluginCommandHandlers(sub)) return false;
    const std::string s = Lower(sub);
    // Matching uses the lowered copy, but the payloads are cut from sub at each prefix's length
    // (9, 8, 11), so they keep their case.
    if (StartsWith(s, "writereg:")) {
        host_.WriteRegistryValue(sub.substr(9), !widePrefix);
    } else if (StartsWith(s, "readreg:")) {
        // The value read is returned as an in-memory file, not as a variable.
        host_.AddMemoryFile(kReadRegFileName, host_.ReadRegistryValue(sub.substr(8)));
    } else if (s == "quit") {
        host_.Close();
    } else if (s == "setup") {
        host_.OpenSetup();
    } else if (s == "minimize") {
        host_.Minimize();
    } else if (StartsWith(s, "fullscreen")) {
        // Any text starting "fullscreen" lands here. Only a comma after it passes the rest, such
        // as "800,600", on as a display mode.
        std::string_view rest = std::string_view(s).substr(10);
        if (StartsWith(rest, ",")) ApplyDisplayMode(rest.substr(1));
        if (!host_.FullScreenState()) host_.SetFullScreen(true);
    } else if (s == "nofullscreen") {
        host_.SetFullScreen(false);
    } else if (StartsWith(s, "setcaption:")) {
        host_.SetCaption(sub.substr(11));
    } else if (s == "disablepredefinedmovement") {
        movement_.MovementOff = true;
    } else if (s == "enablepredefinedmovement") {
        movement_.MovementOff = false;
    }
    return true;
}

void FSCommandDispatcher::MovementCommand(const std::string& cmd, const std::string& args) {
    if (cmd == "setmovement") {
        const std::string word = CompactWord(ArgField(args, 1));
        const std::string parameter = ArgField(args, 2);
        if (word == "none") {
            movement_.MovementMode = kMoveNone;
        } else if (word == "random") {
            movement_.MovementMode = kMoveRandom;
        } else if (word == "ontopofotherwindows") {
            movement_.MovementMode = kMoveOnTopOfWindows;
            movement_.LandingBounce = IntegerOr(parameter, 5);
        } else if (word == "bouncing") {
            movement_.MovementMode = kMoveBouncing;
            // With one field, ArgField returns "bouncing" again as the parameter; it is not
            // decimal, so IntegerOr gives 5. "bouncing,8" sets the speed and both steps to 8. An
            // unknown word leaves the mode unchanged.
            movement_.BounceSpeed = IntegerOr(parameter, 5);
            movement_.StepX = movement_.StepY = movement_.BounceSpeed;
        } else if (word == "followthemousecursor") {
            movement_.MovementMode = kMoveFollowCursor;
            movement_.FollowSpeed = IntegerOr(parameter, 5);
        } else if (word == "throwing") {
            movement_.MovementMode = kMoveThrowing;
        }
    } else if (cmd == "getmovement") {
        static const char* const kWords[] = {
            "none", "random", "ontopofotherwindows", "bouncing", "followthemousecursor", "throwing"};
        const int32_t mode = movement_.MovementMode;
        // The mode indexes kWords directly, so only 0 to 5 write anything.
        if (mode < 0 || mode > 5) return;
        const int32_t parameter = mode == kMoveOnTopOfWindows ? movement_.LandingBounce
                                  : mode == kMoveBouncing     ? movement_.BounceSpeed
                                  : mode == kMoveFollowCursor ? movement_.FollowSpeed
                                                              : 0;
        // With a single name both writes go to it, and the parameter overwrites the word.
        host_.SetVariable(ArgField(args, 1), kWords[mode]);
        host_.SetVariable(ArgField(args, 2), std::to_string(parameter));
    }
}

bool FSCommandDispatcher::MenuCommand(const std::string& cmd, const std::string& args) {
    auto find = [this](const std::string& name) {
        for (auto it = State.CustomMenu.begin(); it != State.CustomMenu.end(); ++it)
            if (it->name == name) return it;
        return State.CustomMenu.end();
    };
    if (cmd == "renmenuitem") {
        const auto item = find(std::string(Trim(ArgField(args, 1))));
        if (item != State.CustomMenu.end()) item->name = std::string(Trim(ArgField(args, 2)));
        return true;
    }
    const bool add = cmd == "addmenuitems", del = cmd == "delmenuitems", check = cmd == "checkmenuitems",
               uncheck = cmd == "uncheckmenuitems";
    if (!add && !del && !check && !uncheck) return false;
    // Fields are trimmed and blank ones are skipped, so "a, b,,c" touches a, b and c.
    for (const std::string& field : AllFields(args)) {
        const std::string name(Trim(field));
        if (name.empty()) continue;
        const auto item = find(name);
        // A new name is added unchecked. A name that is already present is not added twice.
        if (add && item == State.CustomMenu.end()) State.CustomMenu.push_back({name, false});
        if (item == State.CustomMenu.end()) continue;
        if (del) State.CustomMenu.erase(item);
        if (check || uncheck) item->checked = check;
    }
    return true;
}

void FSCommandDispatcher::SetRect(const std::string& flag, const std::vector<std::string>& names, const Rect& r) {
    // The names come as l,t,r,b and are written left, right, top, bottom;
    // the flag last, once the others are there.
    host_.SetVariable(names[0], std::to_string(r.left));
    host_.SetVariable(names[2], std::to_string(r.right));
    host_.SetVariable(names[1], std::to_string(r.top));
    host_.SetVariable(names[3], std::to_string(r.bottom));
    host_.SetVariable(flag, "1");
}

bool FSCommandDispatcher::WindowCommand(const std::string& cmd, const std::string& v) {
    auto is = [&](const char* a, const char* b) { return cmd == a || cmd == b; };
    // The bounds are read once, so every case works from the window's rectangle at entry.
    const Rect b = host_.WindowBounds();
    if (is("fas.win.clicktomove", "dazevude.dragwindow")) {
        if (auto on = BooleanWord(v)) settings_.SetClickToMove(*on ? 1 : 0);
    } else if (is("fas.win.setrect", "dazevude.setrect")) {
        const int32_t x1 = Number(ArgField(v, 1)), y1 = Number(ArgField(v, 2));
        // Fields three and four are an absolute right and bottom read after two commas. "10,20"
        // alone gives 10,20,20,20, because ArgField repeats the last field.
        const std::string_view rest = AfterFirstComma(AfterFirstComma(v));
        host_.SetWindowBounds({x1, y1, Number(ArgField(rest, 1)), Number(ArgField(rest, 2))});
    } else if (is("fas.win.setwh", "dazevude.setsize")) {
        // Width and height are added to the current corner: "200,100" at 50,40 gives right 250 and
        // bottom 140. The frame buffer is rebuilt after each size or position change.
        host_.SetWindowBounds({b.left, b.top, Saturate(int64_t(b.left) + Number(ArgField(v, 1))),
                               Saturate(int64_t(b.top) + Number(ArgField(v, 2)))});
        host_.CreateFrameBuffer();
    } else if (is("fas.win.setxy", "dazevude.setpos")) {
        const int32_t x = Number(ArgField(v, 1)), y = Number(ArgField(v, 2));
        host_.SetWindowBounds({x, y, Saturate(int64_t(x) + b.Width()), Saturate(int64_t(y) + b.Height())});
        host_.CreateFrameBuffer();
    } else if (is("fas.win.hide", "dazevude.hide")) {
        host_.ShowWindow(false);
    } else if (is("fas.win.show", "dazevude.show")) {
        host_.ShowWindow(true);
    } else if (is("fas.win.ontop", "dazevude.stayontop")) {
        if (auto on = BooleanWord(v)) host_.SetStayOnTop(*on);
    } else if (cmd == "setplayerbehavior") {
        PlayerBehavior(v);
    } else if (is("fas.win.pos", "dazevude.windowpos")) {
        const std::string where = Lower(Trim(v));
        const Rect m = host_.MonitorRect();
        const std::string h = ArgField(where, 1), vert = ArgField(where, 2);
        // A missing or unknown word keeps that coordinate. "middle" alone centres on both axes, so
        // a 400-wide window on a 0..1920 monitor gets left (0 + 1920 - 400) / 2 = 760.
        const int64_t x = h == "left"     ? m.left
                          : h == "middle" ? (int64_t(m.left) + m.right - b.Width()) / 2
                          : h == "right"  ? int64_t(m.right) - b.Width()
                                          : b.left;
        const int64_t y = vert == "top"      ? m.top
                          : vert == "middle" ? (int64_t(m.top) + m.bottom - b.Height()) / 2
                          : vert == "bottom" ? int64_t(m.bottom) - b.Height()
                                             : b.top;
        host_.SetWindowBounds({Saturate(x), Saturate(y), Saturate(x + b.Width()), Saturate(y + b.Height())});
        host_.CreateFrameBuffer();
    } else if (is("fas.win.getrect", "dazevude.getrect")) {
        // Name 1 left, name 3 right, name 2 top, name 4 bottom, in that order.
        host_.SetVariable(ArgField(v, 1), std::to_string(b.left));
        host_.SetVariable(ArgField(v, 3), std::to_string(b.right));
        host_.SetVariable(ArgField(v, 2), std::to_string(b.top));
        host_.SetVariable(ArgField(v, 4), std::to_string(b.bottom));
    } else if (is("fas.win.getxy", "dazevude.getpos")) {
        host_.SetVariable(ArgField(v, 1), std::to_string(b.left));
        host_.SetVariable(ArgField(v, 2), std::to_string(b.top));
    } else if (cmd == "dazevude.getcursorpos") {
        const Point c = host_.CursorPos();
        host_.SetVariable(ArgField(v, 1), std::to_string(c.x));
        host_.SetVariable(ArgField(v, 2), std::to_string(c.y));
    } else if (cmd == "dazevude.getmousebuttons") {
        host_.SetVariable(ArgField(v, 1), host_.ButtonDown(false) ? "down" : "up");
        host_.SetVariable(ArgField(v, 2), host_.ButtonDown(true) ? "down" : "up");
    } else if (is("fas.win.getwh", "dazevude.getsize")) {
        host_.SetVariable(ArgField(v, 1), std::to_string(b.Width()));
        host_.SetVariable(ArgField(v, 2), std::to_string(b.Height()));
    } else if (is("fas.event.spritebound", "dazevude.setboundsfunction")) {
        const std::string path = ArgField(v, 1);
        // The path splits at its last dot: "_root.menu.onBounds" gives target "_root.menu" and
        // label "onBounds". With one field, the prefix repeats the path.
        const size_t dot = path.rfind('.');
        State.SpriteBounds.target = dot == std::string::npos ? std::string() : path.substr(0, dot);
        State.SpriteBounds.label = dot == std::string::npos ? path : path.substr(dot + 1);
        State.SpriteBounds.prefix = ArgField(v, 2);
    } else {
        return false;
    }
    return true;
}

bool FSCommandDispatcher::RuntimeCommand(const std::string& cmd, const std::string& v) {
    // Collects count consecutive fields from position from, for the names SetRect takes in l,t,r,b
    // order.
    auto names = [&](int from, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(ArgField(v, from + i));
        return out;
    };
    if (cmd == "fullscreen") {
        const std::string word = Lower(Trim(v));
        if (word == "false") {
            host_.SetFullScreen(false);
        } else if (word == "true") {
            // "true" checks the project setting, whereas a mode or empty argument checks the
            // host's current state before entering full screen.
            if (!settings_.FullScreen()) host_.SetFullScreen(true);
        } else {
            if (!word.empty()) ApplyDisplayMode(word);
            if (!host_.FullScreenState()) host_.SetFullScreen(true);
        }
    } else if (cmd == "allowscale") {
        if (auto on = BooleanWord(v)) host_.SetScale(*on ? "showAll" : "noScale");
    } else if (cmd == "togglefullscreen") {
        if (host_.FullScreenState())
            host_.SetFullScreen(false);
        else if (!settings_.FullScreen())
            host_.SetFullScreen(true);
    } else if (cmd == "quit") {
        host_.Close();
    } else if (cmd == "joystick1disabled" || cmd == "joystick2disabled") {
        (cmd[8] == '1' ? State.Joy1Off : State.Joy2Off) = true;
    } else if (cmd == "joystick1enabled" || cmd == "joystick2enabled") {
        (cmd[8] == '1' ? State.Joy1Off : State.Joy2Off) = false;
    } else if (cmd == "balloon") {
        Balloon(v);
    } else if (cmd == "getdesktoprectangle") {
        SetRect(ArgField(v, 1), names(2, 4), host_.MonitorRect());
    } else if (cmd == "getworkarea") {
        SetRect(ArgField(v, 1), names(2, 4), host_.WorkAreaRect());
    } else if (cmd == "getplayerrectangle") {
        SetRect(ArgField(v, 1), names(2, 4), host_.WindowBounds());
    } else if (cmd == "getnrwindows") {
        // Clearing first means a failed listing leaves no list and sets neither variable. On
        // success the count goes to name two before the flag in name one.
        State.WindowList.clear();
        if (auto rects = host_.VisibleWindowRects()) {
            State.WindowList = std::move(*rects);
            host_.SetVariable(ArgField(v, 2), std::to_string(State.WindowList.size()));
            host_.SetVariable(ArgField(v, 1), "1");
        }
    } else if (cmd == "getwindowrectangle") {
        // The index is 1-based and checked against the last listing, so an index out of range sets
        // nothing.
        const int32_t i = Number(ArgField(v, 2));
        if (i >= 1 && size_t(i) <= State.WindowList.size())
            SetRect(ArgField(v, 1), names(3, 4), State.WindowList[size_t(i) - 1]);
    } else if (cmd == "moveplayerto") {
        host_.MoveWithNextFrame(Number(ArgField(v, 1)), Number(ArgField(v, 2)));
    } else if (cmd == "moveplayerby") {
        const Rect b = host_.WindowBounds();
        // The offsets are added to the current corner and saturated, and the move takes effect
        // with the next frame.
        host_.MoveWithNextFrame(Saturate(int64_t(b.left) + Number(ArgField(v, 1))),
                                Saturate(int64_t(b.top) + Number(ArgField(v, 2))));
    } else if (cmd == "setup") {
        host_.OpenSetup();
    } else if (cmd == "minimize") {
        host_.Minimize();
    } else if (cmd == "restore") {
        host_.Restore();
    } else if (cmd == "setdragnotification") {
        drag_.DragVar = v;
    } else if (cmd == "setdragnotificationkey") {
        // Keeps the previous key when the text is neither one character nor decimal.
        drag_.DragKey = KeyCodeArg(v, drag_.DragKey);
    } else if (cmd == "setwidthnotification") {
        State.WidthVar = v;
    } else if (cmd == "setheightnotification") {
        State.HeightVar = v;
    } else if (cmd == "setresizenotificationkey") {
        State.ResizeKey = KeyCodeArg(v, State.ResizeKey);
    } else if (cmd == "setdocknotification") {
        bar_.DockVar = v;
    } else if (cmd == "setdocknotificationkey") {
        bar_.DockKey = KeyCodeArg(v, bar_.DockKey);
    } else if (cmd == "setmovenotificationhorizontal") {
        movement_.MoveVarX = v;
    } else if (cmd == "setmovenotificationvertical") {
        movement_.MoveVarY = v;
    } else if (cmd == "setmovenotificationkey") {
        movement_.MoveKey = KeyCodeArg(v, movement_.MoveKey);
    } else if (cmd == "setmenunotification") {
        // Unlike the other keys, the menu key goes through Number, so it may name a movie
        // variable.
        State.MenuKey = Number(ArgField(v, 1));
        State.MenuVar = ArgField(v, 2);
    } else {
        return false; // "trace" and anything unknown: nothing
    }
    return true;
}

void FSCommandDispatcher::ApplyDisplayMode(std::string_view parameters) {
    const int32_t w = Number(ArgField(parameters, 1)), h = Number(ArgField(parameters, 2));
    // The depth follows two commas; without them there is none.
    const std::string_view afterWidth = AfterFirstComma(parameters);
    const std::string_view rest =
        afterWidth.size() == parameters.size() ? std::string_view() : AfterFirstComma(afterWidth);
    // For "800,600,16", rest is "16", which gives depth 16. For "800,600", the second
    // AfterFirstComma returns "600" unchanged, the same length as afterWidth, so there is no
    // depth.
    const bool hasDepth = !rest.empty() && rest.size() != afterWidth.size();
    const int32_t bpp = hasDepth ? Number(ArgField(rest, 1)) : 0;
    DisplayMode& mode = State.CustomMode;
    const bool differs = w != mode.width || h != mode.height || (bpp != 0 && bpp != mode.depth);
    // A zero size or a mode equal to the stored one changes nothing, and a depth of 0 never counts
    // as a difference.
    if (w == 0 || h == 0 || !differs) return;
    // Leaving full screen here makes the caller's next FullScreenState check false, so full screen
    // is entered again with the new mode.
    settings_.SetFullScreenDisplayMode(-1);
    if (host_.FullScreenState()) host_.SetFullScreen(false);
    mode = {w, h, bpp};
}

void FSCommandDispatcher::PlayerBehavior(const std::string& v) {
    const std::string word = CompactWord(ArgField(v, 1));
    auto save = [this] {
        // Only the first change since a standard restore is saved, so repeated calls keep the
        // original pair.
        if (State.SavedBehavior.saved) return;
        State.SavedBehavior = {true, switches_.AlwaysOnTop, settings_.AlwaysAtBottom()};
    };
    if (word == "alwaysontop" || word == "1") {
        save();
        switches_.AlwaysOnTop = 1;
        settings_.SetAlwaysAtBottom(0);
        host_.PlaceInZOrder(CommandHost::ZPlace::Topmost);
    } else if (word == "alwaysatbottom" || word == "2") {
        save();
        switches_.AlwaysOnTop = 0;
        host_.PlaceInZOrder(CommandHost::ZPlace::Bottom);
        settings_.SetAlwaysAtBottom(1);
        host_.PlaceInZOrder(CommandHost::ZPlace::Bottom);
    } else if (word == "standardbehavior" || word == "3") {
        // The saved pair is restored once. The window is then placed by the on-top switch.
        if (State.SavedBehavior.saved) {
            switches_.AlwaysOnTop = State.SavedBehavior.alwaysOnTop;
            settings_.SetAlwaysAtBottom(State.SavedBehavior.alwaysAtBottom);
            State.SavedBehavior.saved = false;
        }
        host_.PlaceInZOrder(switches_.AlwaysOnTop == 1 ? CommandHost::ZPlace::Topmost
                                                       : CommandHost::ZPlace::NotTopmost);
    }
}

void FSCommandDispatcher::Balloon(const std::string& v) {
    const std::string icon = Lower(ArgField(v, 3));
    // none gives 0, warning 2, error 3, and any other word 1. "false" in field four adds
    // kNoSoundFlag.
    uint32_t flags = icon == "none" ? 0 : icon == "warning" ? 2 : icon == "error" ? 3 : 1;
    if (Lower(ArgField(v, 4)) == "false") flags |= kNoSoundFlag;
    // The text is cut to 255 characters and the title to 63.
    host_.ShowBalloon(ArgField(v, 1).substr(0, 255), ArgField(v, 2).substr(0, 63), flags);
}

} // namespace ax
