// The runtime's context menu and tray menu as the user sees them.
#include <gtest/gtest.h>

#include "menus/popup_menu.h"

namespace ax {
namespace {

// Renders a menu as one string: a separator becomes "|", a checked caption gets "*" and a disabled
// one "~", entries are joined by spaces, and submenus are not descended.
std::string Shape(const std::vector<MenuEntry>& items) {
    std::string out;
    for (const MenuEntry& e : items) {
        if (!out.empty()) out += " ";
        out += e.separator ? "|" : e.caption + (e.checked ? "*" : "") + (e.enabled ? "" : "~");
    }
    return out;
}

// State() builds a PopupMenuState from these three members, with zero, false and empty for the
// rest; tests change those fields on the returned value.
struct Menu {
    ProjectSettings settings;
    UserSwitches switches;
    std::vector<CustomMenuItem> custom;
    PopupMenuState State() { return {settings, switches, custom, 0, false, {}, false, false, false}; }
};

TEST(PopupMenu, GroupsWithSeparatorsBetweenThem) {
    Menu m;
    m.switches.DisplayRight = 0;
    EXPECT_EQ(Shape(BuildPopupMenu(m.State())), ""); // nothing to show

    m.switches.DisplayRight = 1;
    PopupMenuState state = m.State();
    // At zoom depth 0, Zoom Out is disabled; depth 1 enables it, and loop = true checks Play Loop.
    EXPECT_EQ(Shape(BuildPopupMenu(state)), "Zoom In Zoom Out~ 100% | Quality | Play Loop | Rewind Forward Back");
    state.zoomDepth = 1;
    state.loop = true;
    state.quality = "Medium";
    const std::vector<MenuEntry> items = BuildPopupMenu(state);
    EXPECT_EQ(Shape(items), "Zoom In Zoom Out 100% | Quality | Play Loop* | Rewind Forward Back");
    // Index 4 is Quality (after the three zoom items and a separator); its submenu checks the
    // current quality, "Medium".
    EXPECT_EQ(Shape(items[4].submenu), "Low Medium* High");

    // The two removed entries take Quality and Back out of the default groups.
    m.settings.SetRemovedFlashItemCount(2);
    m.settings.SetRemovedFlashItems(0, -2);
    m.settings.SetRemovedFlashItems(1, 20041);
    m.custom = {{"Feed", true}, {"Sleep", false}};
    // The extra lines become "A | B": the repeated A is shown once, the empty line is dropped, and
    // each line is its own group.
    m.settings.SetExtraMenuLines("A\r\nA\n\nB");
    m.settings.SetMenuItemSetup(1);
    m.settings.SetMenuItemAlwaysOnTop(1);
    m.settings.SetMenuItemClose(1);
    // Minimize stays absent because only the value 1 offers an item; Setup is disabled while
    // setupShown, and On top is checked from the AlwaysOnTop switch.
    m.settings.SetMenuItemMinimize(2); // only 1 offers the item
    m.settings.SetMenuTextSetup("Setup");
    m.settings.SetMenuTextAlwaysOnTop("On top");
    m.settings.SetMenuTextClose("Close");
    m.switches.AlwaysOnTop = 1;
    PopupMenuState full = m.State();
    full.setupShown = true;
    EXPECT_EQ(Shape(BuildPopupMenu(full)),
              "Zoom In Zoom Out~ 100% | Play Loop | Rewind Forward | Feed* Sleep | A | B | Setup~ On top* Close");
}

TEST(PopupMenu, RuntimeItemsAloneHaveNoSeparator) {
    Menu m;
    m.switches.DisplayRight = 0;
    m.settings.SetMenuItemClose(1);
    m.settings.SetMenuItemMaximize(1);
    m.settings.SetMenuTextClose("Close");
    m.settings.SetMenuTextMaximize("Maximize");
    m.settings.SetMenuTextRestore("Restore");
    PopupMenuState state = m.State();
    state.maximizedOrFullScreen = true;
    // Maximized or full screen offers Restore in place of Maximize, and with the default groups
    // off no separator comes before the runtime items.
    EXPECT_EQ(Shape(BuildPopupMenu(state)), "Restore Close");
}

TEST(TrayMenu, WhatAVisibleAndAHiddenWindowOffer) {
    ProjectSettings s;
    s.SetMenuItemSound(1);
    s.SetMenuItemMaximize(1);
    s.SetMenuTextSound("Sound");
    s.SetMenuTextMinimize("Minimize");
    s.SetMenuTextMaximize("Maximize");
    s.SetMenuTextRestore("Restore");
    s.SetMenuTextClose("Close");
    UserSwitches u;
    const auto shape = [](const std::vector<TrayItem>& items) {
        std::string out;
        for (const TrayItem& t : items) out += std::to_string(t.command) + t.caption + (t.checked ? "* " : " ");
        return out;
    };
    // Sound is checked while not muted; a visible window offers Minimize plus Maximize or Restore,
    // chosen by the last argument, and a hidden one offers only Restore between Sound and Close.
    EXPECT_EQ(shape(BuildTrayMenu(s, u, true, false)), "136Sound* 142Minimize 144Maximize 141Close ");
    EXPECT_EQ(shape(BuildTrayMenu(s, u, true, true)), "136Sound* 142Minimize 140Restore 141Close ");
    u.Mute = 1;
    EXPECT_EQ(shape(BuildTrayMenu(s, u, false, false)), "136Sound 140Restore 141Close ");
}

} // namespace
} // namespace ax
