#pragma once
// The Win32 side of the character's behaviour: answers the commands', the
// movement's and the drag's questions from the real desktop and carries out
// what they decide on the main window and the movie.
#include <windows.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "settings/user_switches.h"
#include "commands/fs_command_dispatcher.h"
#include "desktop/drag.h"
#include "flashhost/flash_control.h"
#include "window/frame_renderer.h"
#include "windowstate/window_states.h"

namespace ax {

// What the shell needs of the main form.
struct CharacterShellContext {
    HWND window;
    TShockwaveFlash& flash;
    FrameRenderer& renderer;
    WindowStates& states;
    UserSwitches& switches;
    const ProjectSettings& settings;
    const Rect& monitorRect;
    const Rect& workAreaRect;
    const bool& playerIs6OrNewer;
    std::function<void()> close;
    // The hook library's names for the "dde:" form, while it runs.
    std::function<std::optional<std::pair<std::string, std::string>>()> ddeNames;
};

class CharacterShell final : public CommandHost, public DesktopView, public CharacterWindow, public DragHost {
public:
    explicit CharacterShell(CharacterShellContext context);

    // WM_KEYDOWN or WM_KEYUP to the movie through the main window, as a real
    // key would come, even while the user switched the keyboard off.
    void SendKeyToMovie(UINT message, WPARAM key, LPARAM lParam);
    // A new tick: the window list is taken again when first asked for.
    void BeginTick() { windowsTaken_ = false; }

    // CommandHost
    std::optional<std::string> GetVariable(const std::string& name) override;
    void SetVariable(const std::string& name, const std::string& value) override;
    Rect WindowBounds() override { return Bounds(); }
    void SetWindowBounds(const Rect& bounds) override;
    void CreateFrameBuffer() override { c_.renderer.CreateFrameBuffer(); }
    void ShowWindow(bool visible) override { ::ShowWindow(c_.window, visible ? SW_SHOW : SW_HIDE); }
    void SetStayOnTop(bool onTop) override;
    void PlaceInZOrder(ZPlace place) override;
    void SetCaption(const std::string& caption) override;
    void SetScale(const std::string& scale) override;
    void MoveWithNextFrame(int32_t left, int32_t top) override;
    Rect MonitorRect() override { return c_.monitorRect; }
    Rect WorkAreaRect() override { return c_.workAreaRect; }
    Point CursorPos() override { return Cursor(); }
    bool ButtonDown(bool right) override { return ::GetKeyState(right ? VK_RBUTTON : VK_LBUTTON) < 0; }
    std::optional<std::vector<Rect>> VisibleWindowRects() override;
    void Close() override { c_.close(); }
    void Minimize() override;
    void Restore() override { c_.states.Restore(); }
    void OpenSetup() override { ::PostMessageA(c_.window, WM_COMMAND, 143, 0); }
    bool FullScreenState() override { return c_.states.FullScreenState(); }
    void SetFullScreen(bool on) override { c_.states.SetFullScreen(on); }
    void ShowBalloon(const std::string& text, const std::string& title, uint32_t flags) override {
        c_.states.ShowBalloon(text, title, flags);
    }
    void RunCommandLine(const std::string& commandLine) override;
    void ReplyMessage() override { ::ReplyMessage(1); }
    bool PlayerIs6OrNewer() override { return c_.playerIs6OrNewer; }
    std::string WideToAnsi(const std::u16string& text) override;
    void WriteRegistryValue(const std::string& spec, bool lazyWrite) override;
    std::string ReadRegistryValue(const std::string& spec) override;
    void AddMemoryFile(const std::string& name, const std::string& content) override;
    std::optional<std::pair<std::string, std::string>> DdeNames() override { return c_.ddeNames(); }

    // DesktopView
    Rect WorkArea() override;
    Rect VirtualDesktop() override;
    Point Cursor() override;
    const std::vector<DesktopWindow>& Windows() override;

    // CharacterWindow and DragHost
    Rect Bounds() override;
    void MoveTo(int32_t left, int32_t top) override;
    void SetBounds(const Rect& bounds) override { SetWindowBounds(bounds); }
    void SendKey(bool down, int32_t key) override { SendKeyToMovie(down ? WM_KEYDOWN : WM_KEYUP, WPARAM(key), 0); }
    int32_t Random(int32_t n) override;
    void Reseed() override;
    bool PrimaryButtonDown() override;

private:
    CharacterShellContext c_;
    std::vector<DesktopWindow> windows_;
    bool windowsTaken_ = false;
    std::minstd_rand random_;
};

} // namespace ax
