#pragma once
// The runtime's own menus, decided here and shown by runtime_menus.cpp: the
// context menu of the character (the player's commands, the movie's custom
// items, the project's extra lines and the runtime's items, in groups) and
// the tray menu.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/fs_command_dispatcher.h"
#include "payload/settings_record.h"
#include "settings/user_switches.h"

namespace ax {

enum class MenuAction {
    None,
    ZoomIn,
    ZoomOut,
    Hundred,
    QualityLow,
    QualityMedium,
    QualityHigh,
    Play,
    Loop,
    Rewind,
    Forward,
    Back,
    TellMovie, // a custom item or an extra line: the movie learns its caption
    Setup,
    AlwaysOnTop,
    Sound,
    Music,
    Startup,
    Minimize,
    Maximize,
    Close,
};

struct MenuEntry {
    bool separator = false;
    std::string caption;
    MenuAction action = MenuAction::None;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuEntry> submenu;
};

struct PopupMenuState {
    const ProjectSettings& settings;
    const UserSwitches& switches;
    const std::vector<CustomMenuItem>& customItems;
    int32_t zoomDepth = 0;
    bool atHundredPercent = false;
    std::string quality;
    bool loop = false;
    bool setupShown = false;
    bool maximizedOrFullScreen = false;
};

// The items in order; separators only between groups, never first, last or
// twice in a row.
std::vector<MenuEntry> BuildPopupMenu(const PopupMenuState& state);

struct TrayItem {
    int32_t command; // the main window's WM_COMMAND
    std::string caption;
    bool checked = false;
};
std::vector<TrayItem> BuildTrayMenu(const ProjectSettings& settings, const UserSwitches& switches, bool windowVisible,
                                    bool windowMaximized);

} // namespace ax
