#pragma once
// Shows the runtime's context menu on a right click and the tray menu on a
// click of the tray icon, and carries out what the user chose.
#include <windows.h>

#include <functional>
#include <string>

#include "commands/fs_command_dispatcher.h"
#include "flashhost/flash_control.h"
#include "menus/popup_menu.h"

namespace ax {

struct RuntimeMenusContext {
    HWND window;
    TShockwaveFlash& flash;
    const ProjectSettings& settings;
    const UserSwitches& switches;
    const CommandState& commands;
    std::function<bool()> setupShown;
    std::function<bool()> maximizedOrFullScreen;
    // WM_KEYDOWN or WM_KEYUP to the movie.
    std::function<void(UINT message, WPARAM key)> sendKeyToMovie;
};

class RuntimeMenus {
public:
    explicit RuntimeMenus(RuntimeMenusContext context) : c_(std::move(context)) {}

    // The context menu at a screen point (WM_CONTEXTMENU).
    void ShowPopup(POINT at);
    void ShowTrayMenu();
    // The movie learns which of its items was chosen.
    void MenuItemChosen(const std::string& caption);

private:
    void Carry(const MenuEntry& entry);

    RuntimeMenusContext c_;
    int32_t zoomDepth_ = 0;
    bool atHundredPercent_ = false;
};

} // namespace ax
