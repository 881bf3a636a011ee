/*
 * Decides the entries of the runtime's context menu and of its tray menu as plain data, and leaves
 * the drawing to the caller. BuildPopupMenu appends through a Builder in four sections: player
 * commands, custom items, extra lines and runtime items. It puts a separator wherever a section or
 * group changes, and ReduceSeparators drops any leading, doubled or trailing ones at the end.
 * Player commands that the settings list as removed are left out; the Quality submenu is looked up
 * as -2, as in the player's own menu. BuildTrayMenu returns main window command numbers directly.
 */
#include "menus/popup_menu.h"

#include <algorithm>

#include "menus/player_menu_edit.h"

namespace ax {
namespace {

class Builder {
public:
    explicit Builder(std::vector<MenuEntry>& items) : items_(items) {}
    bool HasItems() const { return !items_.empty(); }
    void Separator() {
        MenuEntry separator;
        separator.separator = true;
        items_.push_back(std::move(separator));
    }
    // The returned reference points into the vector and holds only until the next push, which may
    // reallocate it.
    MenuEntry& Add(std::string caption, MenuAction action, bool checked = false, bool enabled = true) {
        items_.push_back(Entry(std::move(caption), action, checked, enabled));
        return items_.back();
    }
    static MenuEntry Entry(std::string caption, MenuAction action, bool checked = false, bool enabled = true) {
        MenuEntry e;
        e.caption = std::move(caption);
        e.action = action;
        e.checked = checked;
        e.enabled = enabled;
        return e;
    }

private:
    std::vector<MenuEntry>& items_;
};

// What the platform shows of a list with separators anywhere.
void ReduceSeparators(std::vector<MenuEntry>& items) {
    std::vector<MenuEntry> kept;
    for (MenuEntry& e : items) {
        // Example: separator, A, separator, separator, B, separator becomes A, separator, B.
        if (e.separator && (kept.empty() || kept.back().separator)) continue;
        kept.push_back(std::move(e));
    }
    while (!kept.empty() && kept.back().separator) kept.pop_back();
    items = std::move(kept);
}

} // namespace

std::vector<MenuEntry> BuildPopupMenu(const PopupMenuState& in) {
    const ProjectSettings& s = in.settings;
    const auto removed = [&](int32_t command) { return PlayerItemRemoved(s, command); };
    std::vector<MenuEntry> items;
    Builder menu(items);

    bool playerItems = false;
    if (in.switches.DisplayRight == 1) {
        // group records the last group added: 1 zoom, 2 quality, 3 play and loop, 4 rewind,
        // forward and back. An item gets a separator in front only when the previous group is
        // among those it separates after.
        int group = 0;
        if (!removed(20042)) menu.Add("Zoom In", MenuAction::ZoomIn), group = 1;
        // Zoom Out is greyed until at least one zoom-in remains to be undone.
        if (!removed(20030)) menu.Add("Zoom Out", MenuAction::ZoomOut, false, in.zoomDepth > 0), group = 1;
        if (!removed(20046)) menu.Add("100%", MenuAction::Hundred, in.atHundredPercent), group = 1;
        if (!removed(-2)) {
            if (group == 1 && menu.HasItems()) menu.Separator();
            // The submenu is set before any further Add, while the reference is still valid.
            MenuEntry& quality = menu.Add("Quality", MenuAction::None);
            quality.submenu = {Builder::Entry("Low", MenuAction::QualityLow, in.quality == "Low"),
                               Builder::Entry("Medium", MenuAction::QualityMedium, in.quality == "Medium"),
                               Builder::Entry("High", MenuAction::QualityHigh, in.quality == "High")};
            group = 2;
        }
        const auto add = [&](int32_t command, const char* caption, MenuAction action, bool checked,
                             std::initializer_list<int> separateAfter, int newGroup) {
            if (removed(command)) return;
            if (std::find(separateAfter.begin(), separateAfter.end(), group) != separateAfter.end() && menu.HasItems())
                menu.Separator();
            menu.Add(caption, action, checked);
            group = newGroup;
        };
        // Example: after the zoom items, Play gets a separator; Loop after Play does not, and
        // Rewind after Loop does.
        add(20039, "Play", MenuAction::Play, false, {1, 2}, 3);
        add(20043, "Loop", MenuAction::Loop, in.loop, {1, 2}, 3);
        add(20025, "Rewind", MenuAction::Rewind, false, {1, 2, 3}, 4);
        add(20040, "Forward", MenuAction::Forward, false, {1, 2, 3}, 4);
        add(20041, "Back", MenuAction::Back, false, {1, 2, 3}, 4);
        playerItems = menu.HasItems();
    }

    // section is 0 for nothing yet, 1 for player commands, 2 for custom items, 3 for extra lines
    // and 4 for runtime items.
    int section = playerItems ? 1 : 0;
    if (!in.customItems.empty()) {
        if (playerItems) menu.Separator();
        for (const CustomMenuItem& item : in.customItems) menu.Add(item.name, MenuAction::TellMovie, item.checked);
        section = 2;
    }
    const std::vector<ExtraLine> lines = ExtraLines(s.ExtraMenuLines());
    if (!lines.empty()) {
        if ((section == 1 || section == 2) && menu.HasItems()) menu.Separator();
        for (const ExtraLine& line : lines) {
            // An extra line shown as "-", which includes an empty one, becomes a separator here
            // rather than an item.
            if (line.text == "-")
                menu.Separator();
            else
                menu.Add(line.text, MenuAction::TellMovie);
            section = 3;
        }
    }
    const auto runtimeItem = [&](int32_t field, const std::string& caption, MenuAction action, bool checked,
                                 bool enabled = true) {
        // Only a field equal to exactly 1 shows the item. Only the first runtime item gets a
        // separator, because section is 4 after it.
        if (field != 1) return;
        if (section >= 1 && section <= 3 && menu.HasItems()) menu.Separator();
        menu.Add(MenuCaption(caption), action, checked, enabled);
        section = 4;
    };
    const UserSwitches& u = in.switches;
    // Setup is greyed while setupShown is reported true; Sound and Music below are checked when
    // not muted.
    runtimeItem(s.MenuItemSetup(), s.MenuTextSetup(), MenuAction::Setup, false, !in.setupShown);
    runtimeItem(s.MenuItemAlwaysOnTop(), s.MenuTextAlwaysOnTop(), MenuAction::AlwaysOnTop, u.AlwaysOnTop == 1);
    runtimeItem(s.MenuItemSound(), s.MenuTextSound(), MenuAction::Sound, u.Mute == 0);
    runtimeItem(s.MenuItemMusic(), s.MenuTextMusic(), MenuAction::Music, u.AudioMute == 0);
    runtimeItem(s.MenuItemStartup(), s.MenuTextStartup(), MenuAction::Startup, u.WindowsStartup == 1);
    runtimeItem(s.MenuItemMinimize(), s.MenuTextMinimize(), MenuAction::Minimize, false);
    runtimeItem(s.MenuItemMaximize(), in.maximizedOrFullScreen ? s.MenuTextRestore() : s.MenuTextMaximize(),
                MenuAction::Maximize, false);
    runtimeItem(s.MenuItemClose(), s.MenuTextClose(), MenuAction::Close, false);
    ReduceSeparators(items);
    return items;
}

std::vector<TrayItem> BuildTrayMenu(const ProjectSettings& s, const UserSwitches& u, bool visible, bool maximized) {
    std::vector<TrayItem> items;
    if (s.MenuItemSetup() == 1) items.push_back({143, MenuCaption(s.MenuTextSetup())});
    if (s.MenuItemAlwaysOnTop() == 1) items.push_back({135, MenuCaption(s.MenuTextAlwaysOnTop()), u.AlwaysOnTop == 1});
    if (s.MenuItemSound() == 1) items.push_back({136, MenuCaption(s.MenuTextSound()), u.Mute == 0});
    if (s.MenuItemMusic() == 1) items.push_back({138, MenuCaption(s.MenuTextMusic()), u.AudioMute == 0});
    if (s.MenuItemStartup() == 1) items.push_back({137, MenuCaption(s.MenuTextStartup()), u.WindowsStartup == 1});
    // A visible window gets Minimize and, if that field is nonzero, Maximize or Restore by its
    // state; a hidden or minimized window gets only Restore. Close is always last.
    if (visible) {
        items.push_back({142, MenuCaption(s.MenuTextMinimize())});
        if (s.MenuItemMaximize() != 0)
            items.push_back(maximized ? TrayItem{140, MenuCaption(s.MenuTextRestore())}
                                      : TrayItem{144, MenuCaption(s.MenuTextMaximize())});
    } else {
        items.push_back({140, MenuCaption(s.MenuTextRestore())});
    }
    items.push_back({141, MenuCaption(s.MenuTextClose())});
    return items;
}

} // namespace ax
