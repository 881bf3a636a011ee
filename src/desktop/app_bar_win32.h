/*
 * Adapts AppBarShell to SHAppBarMessage for one window. It sends desktop-bar requests itself and
 * passes geometry, key and variable calls on to CharacterShell.
 */
#pragma once
// The shell's desktop-bar protocol (SHAppBarMessage) for the main window.
#include <windows.h>
#include <shellapi.h>

#include "desktop/character_shell.h"
#include "desktop/desktop_bar.h"

namespace ax {

// The callback message the shell sends the bar.
inline constexpr UINT kAppBarNotify = WM_USER + 100;

class Win32AppBar final : public AppBarShell {
public:
    Win32AppBar(HWND window, CharacterShell& character) : window_(window), character_(character) {}

    // Requests that carry no rectangle still name an edge, so kEdgeFloating is passed for them.
    void New() override { Message(ABM_NEW, kEdgeFloating, nullptr); }
    void Remove() override { Message(ABM_REMOVE, kEdgeFloating, nullptr); }
    Rect QueryPos(uint8_t edge, const Rect& rect) override;
    Rect SetPos(uint8_t edge, const Rect& rect) override;
    void Activate() override { Message(ABM_ACTIVATE, kEdgeFloating, nullptr); }
    void WindowPosChanged() override { Message(ABM_WINDOWPOSCHANGED, kEdgeFloating, nullptr); }
    // Gives the primary screen from the origin, sized by the system metrics, rather than the
    // virtual desktop.
    Rect Screen() override { return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }
    // The work area, the bounds, and the variable and key calls below all go to CharacterShell.
    Rect WorkArea() override { return character_.WorkArea(); }
    Rect WindowBounds() override { return character_.Bounds(); }
    void SetWindowBounds(const Rect& bounds) override { character_.SetWindowBounds(bounds); }
    void SetVariable(const std::string& name, const std::string& value) override {
        character_.SetVariable(name, value);
    }
    void SendKey(bool down, int32_t key) override { character_.SendKey(down, key); }

private:
    void Message(DWORD message, uint8_t edge, Rect* rect);

    HWND window_;
    // Held by reference, so the CharacterShell must outlive this bar.
    CharacterShell& character_;
};

} // namespace ax
