#pragma once
// The player's own context menu as the runtime shows it: before the player
// tracks it, its items are replaced by the runtime's, and the window that
// owns it is subclassed so that the runtime's items reach the main window.
#include <windows.h>

#include <functional>
#include <string>

#include "menus/player_menu_edit.h"
#include "payload/settings_record.h"

namespace ax {

// What a menu owner that handles the runtime's menus itself answers to the
// registered message with wParam 5 and lParam -5; it is then left alone.
inline constexpr LRESULT kOwnsRuntimeMenus = -0x4158;

class PlayerMenu {
public:
    PlayerMenu(HWND mainWindow, const ProjectSettings& settings) : mainWindow_(mainWindow), settings_(settings) {}
    ~PlayerMenu();
    PlayerMenu(const PlayerMenu&) = delete;
    PlayerMenu& operator=(const PlayerMenu&) = delete;

    std::function<RuntimeMenuState()> State;
    // An extra line was chosen: the movie learns its caption.
    std::function<void(const std::string& caption)> MenuItemChosen;

    // Called with the player's menu before it is tracked.
    void Prepare(HMENU menu, HWND owner);

private:
    static LRESULT CALLBACK MenuOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ExtraLineChosen(int32_t id);

    HWND mainWindow_;
    const ProjectSettings& settings_;
};

} // namespace ax
