#pragma once
// Turns the player's own context menu into the runtime's: the player's
// items are removed (all, or the listed ones), the project's extra lines and
// the runtime's items are appended, with separators only between groups.
// The decisions are made here over any menu; player_menu.cpp applies them
// to a real one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payload/settings_record.h"

namespace ax {

class EditableMenu {
public:
    struct Item {
        bool separator = false;
        int32_t id = 0;
        bool hasSubmenu = false;
    };
    virtual ~EditableMenu() = default;
    virtual int Count() = 0;
    // Nothing when the item cannot be read.
    virtual std::optional<Item> ItemAt(int position) = 0;
    virtual void DeleteAt(int position) = 0;
    virtual void InsertSeparatorAt(int position) = 0;
    virtual void AppendSeparator() = 0;
    virtual void Append(int32_t id, const std::string& text, bool checked) = 0;
};

// The runtime's item identifiers and the main window commands they become.
enum RuntimeMenuId : int32_t {
    kMenuClose = 40006,
    kMenuSetup = 40007,
    kMenuMinimize = 40008,
    kMenuMaximize = 40009,
    kMenuAlwaysOnTop = 40012,
    kMenuSound = 40013,
    kMenuStartup = 40014,
    kMenuMusic = 40015,
};
inline constexpr int32_t kFirstExtraLineId = 41000;
inline constexpr int32_t kLastExtraLineId = 41999;
// The WM_COMMAND the main window receives for a runtime item; 0 for others.
int32_t MainWindowCommandFor(int32_t menuId);

// What the check marks and the maximize caption depend on.
struct RuntimeMenuState {
    bool alwaysOnTop = false;
    bool mute = false;
    bool audioMute = false;
    bool windowsStartup = false;
    bool maximizedOrFullScreen = false;
};

bool EndsInSeparator(EditableMenu& menu);

// A player command among the first `RemovedFlashItemCount` of `RemovedFlashItems`.
bool PlayerItemRemoved(const ProjectSettings& settings, int32_t command);
// A caption field as menus show it: at most 127 characters.
std::string MenuCaption(const std::string& text);

// The extra lines as menu items: each kept line with its identifier (41000
// plus its index among all lines). A line equal to the one before is left
// out; an empty line shows "-".
struct ExtraLine {
    int32_t id;
    std::string text;
};
std::vector<ExtraLine> ExtraLines(std::string_view text);

void BuildPlayerMenu(EditableMenu& menu, const ProjectSettings& settings, const RuntimeMenuState& state);

} // namespace ax
