/*
 * Gives the command dispatcher's tests a CommandHost that keeps variables in a map, returns fixed
 * geometry, and appends a short line of text to log for each action, so a test can compare what
 * one command did as a list of strings. Dispatch builds an FSCommandDispatcher over this host and
 * fresh settings, switches and movement, drag and bar state. Run clears the log, sends one command
 * and returns its lines.
 */
#pragma once
// A command host that records what the commands did, for the dispatcher's
// tests and its fuzz target.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "commands/fs_command_dispatcher.h"

namespace ax::test {

class FakeCommandHost : public CommandHost {
public:
    // A name missing from the map reads as nullopt, which is different from a variable holding
    // empty text.
    std::map<std::string, std::string> variables;
    std::vector<std::string> log;
    // The window starts 200 x 150 at 100,50; the work area is 40 pixels shorter than the 1024 x
    // 768 monitor; and two visible windows are listed for the window-count commands.
    Rect bounds{100, 50, 300, 200};
    Rect monitor{0, 0, 1024, 768}, workArea{0, 0, 1024, 728};
    std::vector<Rect> windows{{0, 0, 10, 10}, {20, 30, 40, 50}};
    bool fullScreen = false, player6 = true;
    std::optional<std::pair<std::string, std::string>> ddeNames;

    std::optional<std::string> GetVariable(const std::string& name) override {
        auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    }
    void SetVariable(const std::string& name, const std::string& value) override {
        variables[name] = value;
        log.push_back("set " + name + "=" + value);
    }
    Rect WindowBounds() override { return bounds; }
    void SetWindowBounds(const Rect& asked) override {
        // The system keeps window coordinates within 16 bits.
        auto clamp = [](int32_t v) { return std::clamp(v, -32768, 32767); };
        // A right edge of 2147483647 is stored and logged as 32767, so later WindowBounds calls
        // return the clamped rectangle.
        const Rect r{clamp(asked.left), clamp(asked.top), clamp(asked.right), clamp(asked.bottom)};
        bounds = r;
        log.push_back("bounds " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                      "," + std::to_string(r.bottom));
    }
    void CreateFrameBuffer() override { log.push_back("framebuffer"); }
    void ShowWindow(bool visible) override { log.push_back(visible ? "show" : "hide"); }
    void SetStayOnTop(bool on) override { log.push_back(on ? "ontop" : "notontop"); }
    void PlaceInZOrder(ZPlace place) override {
        log.push_back(place == ZPlace::Topmost ? "z topmost" : place == ZPlace::Bottom ? "z bottom" : "z notopmost");
    }
    void SetCaption(const std::string& caption) override { log.push_back("caption " + caption); }
    void SetScale(const std::string& scale) override { log.push_back("scale " + scale); }
    void MoveWithNextFrame(int32_t left, int32_t top) override {
        log.push_back("move " + std::to_string(left) + "," + std::to_string(top));
    }
    Rect MonitorRect() override { return monitor; }
    Rect WorkAreaRect() override { return workArea; }
    Point CursorPos() override { return {7, 9}; }
    // The left button always reads as down and the right as up.
    bool ButtonDown(bool right) override { return !right; }
    std::optional<std::vector<Rect>> VisibleWindowRects() override { return windows; }
    void Close() override { log.push_back("close"); }
    void Minimize() override { log.push_back("minimize"); }
    void Restore() override { log.push_back("restore"); }
    void OpenSetup() override { log.push_back("setup"); }
    bool FullScreenState() override { return fullScreen; }
    void SetFullScreen(bool on) override {
        fullScreen = on;
        log.push_back(on ? "fullscreen on" : "fullscreen off");
    }
    void ShowBalloon(const std::string& text, const std::string& title, uint32_t flags) override {
        log.push_back("balloon " + text + "|" + title + "|" + std::to_string(flags));
    }
    void RunCommandLine(const std::string& commandLine) override { log.push_back("run " + commandLine); }
    void ReplyMessage() override {}
    bool PlayerIs6OrNewer() override { return player6; }
    // Characters below 256 become the byte of the same value and any other becomes '?', so U+20AC
    // gives "?".
    std::string WideToAnsi(const std::u16string& text) override {
        std::string out;
        for (char16_t c : text) out += c < 256 ? char(c) : '?';
        return out;
    }
    void WriteRegistryValue(const std::string& spec, bool lazyWrite) override {
        log.push_back(std::string(lazyWrite ? "writereg lazy " : "writereg ") + spec);
    }
    std::string ReadRegistryValue(const std::string& spec) override {
        log.push_back("readreg " + spec);
        // Whatever spec is asked for, the same answer text comes back.
        return "RegFound=nothing&RegValue=";
    }
    void AddMemoryFile(const std::string& name, const std::string& content) override {
        log.push_back("file " + name + " " + content);
    }
    // nullopt until a test fills ddeNames, which makes every DDE form fail to match.
    std::optional<std::pair<std::string, std::string>> DdeNames() override { return ddeNames; }
};

// A dispatcher over the fake host and its own state; Run gives what one
// command did.
struct Dispatch {
    FakeCommandHost host;
    ProjectSettings settings;
    UserSwitches switches;
    MovementState movement;
    DragState drag;
    DesktopBarState bar;
    // Declared after the host and every state member, so by the language's member order all of
    // them are built before the dispatcher that takes them.
    FSCommandDispatcher dispatcher{host, settings, switches, movement, drag, bar};
    std::vector<std::string> Run(const std::string& cmd, const std::string& args) {
        // Cleared first so the returned lines are only those of this command.
        host.log.clear();
        dispatcher.OnFSCommand(cmd, args);
        return host.log;
    }
};

} // namespace ax::test
