#pragma once
// The movie's commands to the runtime: fscommand(command, args) arrives
// here, is normalised, recognised by prefix, sub-command or name, and
// changes the window, the movement, the notifications or what other parts
// of the runtime read later. Commands and arguments come from the movie and
// are read as untrusted text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/user_switches.h"
#include "app/window_placement.h"
#include "commands/escaped_text.h"
#include "desktop/desktop_bar.h"
#include "desktop/desktop_view.h"
#include "desktop/drag.h"
#include "desktop/movement_engine.h"
#include "devices/display_mode.h"
#include "payload/settings_record.h"

namespace ax {

// The window actions and queries the commands need.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    virtual std::optional<std::string> GetVariable(const std::string& name) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;

    virtual Rect WindowBounds() = 0;
    virtual void SetWindowBounds(const Rect& bounds) = 0;
    virtual void CreateFrameBuffer() = 0;
    virtual void ShowWindow(bool visible) = 0;
    virtual void SetStayOnTop(bool onTop) = 0;
    enum class ZPlace { Topmost, NotTopmost, Bottom };
    virtual void PlaceInZOrder(ZPlace place) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetScale(const std::string& scale) = 0;
    // The pending move takes effect with the next frame.
    virtual void MoveWithNextFrame(int32_t left, int32_t top) = 0;

    virtual Rect MonitorRect() = 0;
    virtual Rect WorkAreaRect() = 0;
    virtual Point CursorPos() = 0;
    virtual bool ButtonDown(bool right) = 0;
    // The visible top-level windows in enumeration order; nothing when they
    // cannot be listed.
    virtual std::optional<std::vector<Rect>> VisibleWindowRects() = 0;

    virtual void Close() = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual void OpenSetup() = 0;
    virtual bool FullScreenState() = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual void ShowBalloon(const std::string& text, const std::string& title, uint32_t infoFlags) = 0;
    virtual void RunCommandLine(const std::string& commandLine) = 0;
    // Frees a program that waits in SendMessage for this command.
    virtual void ReplyMessage() = 0;

    virtual bool PlayerIs6OrNewer() = 0;
    virtual std::string WideToAnsi(const std::u16string& text) = 0;
    // The registry commands and the in-memory file that answers a read.
    virtual void WriteRegistryValue(const std::string& spec, bool lazyWrite) = 0;
    virtual std::string ReadRegistryValue(const std::string& spec) = 0;
    virtual void AddMemoryFile(const std::string& name, const std::string& content) = 0;
    // The two names the hook library published, while its area exists.
    virtual std::optional<std::pair<std::string, std::string>> DdeNames() = 0;
};

// A movie's own items in the context menu.
struct CustomMenuItem {
    std::string name;
    bool checked = false;
};

// The label a frame calls to learn the visible part of a full-screen movie.
struct SpriteBoundsFunction {
    std::string target, label, prefix;
    bool InUse() const { return !label.empty() && !prefix.empty(); }
};

// What the commands set for the rest of the runtime to read.
struct CommandState {
    std::string WidthVar, HeightVar;
    int32_t ResizeKey = 0;
    int32_t MenuKey = 0;
    std::string MenuVar;
    bool Joy1Off = false, Joy2Off = false;
    std::vector<CustomMenuItem> CustomMenu;
    SpriteBoundsFunction SpriteBounds;
    DisplayMode CustomMode; // what full screen switches to; after a switch, what was set
    std::vector<Rect> WindowList; // the last "getnrwindows"
    struct Saved {
        bool saved = false;
        int32_t alwaysOnTop = 0;
        int32_t alwaysAtBottom = 0;
    } SavedBehavior;
};

class FSCommandDispatcher {
public:
    FSCommandDispatcher(CommandHost& host, ProjectSettings& settings, UserSwitches& switches, MovementState& movement,
                        DragState& drag, DesktopBarState& bar)
        : host_(host), settings_(settings), switches_(switches), movement_(movement), drag_(drag), bar_(bar) {}

    // The FSCommand event: command and argument as the player sent them.
    void OnFSCommand(const std::string& command, const std::string& args);

    CommandState State;
    // The plug-ins that claim prefixed sub-commands: true when one handled
    // `sub`, which they may also replace.
    std::function<bool(std::string& sub)> CallPluginCommandHandlers;

private:
    // False when a plug-in handled the sub-command and the dispatch ends.
    bool SubCommand(std::string sub, bool widePrefix);
    void MovementCommand(const std::string& cmd, const std::string& args);
    bool MenuCommand(const std::string& cmd, const std::string& args);
    bool WindowCommand(const std::string& cmd, const std::string& v);
    bool RuntimeCommand(const std::string& cmd, const std::string& v);
    void ApplyDisplayMode(std::string_view parameters);
    void PlayerBehavior(const std::string& v);
    void Balloon(const std::string& v);
    void SetRect(const std::string& flag, const std::vector<std::string>& names, const Rect& r);
    int32_t Number(std::string_view field);

    CommandHost& host_;
    ProjectSettings& settings_;
    UserSwitches& switches_;
    MovementState& movement_;
    DragState& drag_;
    DesktopBarState& bar_;
};

} // namespace ax
