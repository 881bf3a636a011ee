/*
 * Builds the player's context menu from a snapshot of its state: check marks on the current
 * quality, Play and Loop, and Zoom Out greyed unless zoomed in. Both menus sit in UniqueMenu
 * holders until the quality submenu is handed to the parent. Any early return therefore destroys
 * whatever was already created.
 */
#include "player_menu.h"

namespace axplayer {

UniqueMenu BuildPlayerMenu(const PlayerMenuState& state) {
    UniqueMenu menu(::CreatePopupMenu());
    UniqueMenu quality(::CreatePopupMenu());
    // If either menu could not be created, an empty holder is returned, and the other menu is
    // destroyed with its holder.
    if (!menu || !quality) return {};
    // A checkedQuality of 0 equals none of the three quality commands, so no quality item is
    // checked.
    auto checked = [](bool on) { return on ? MF_CHECKED : MF_UNCHECKED; };

    ::AppendMenuW(quality.get(), MF_STRING | checked(state.checkedQuality == menu_command::QualityLow),
                  menu_command::QualityLow, L"Low");
    ::AppendMenuW(quality.get(), MF_STRING | checked(state.checkedQuality == menu_command::QualityMedium),
                  menu_command::QualityMedium, L"Medium");
    ::AppendMenuW(quality.get(), MF_STRING | checked(state.checkedQuality == menu_command::QualityHigh),
                  menu_command::QualityHigh, L"High");

    HMENU m = menu.get();
    ::AppendMenuW(m, MF_STRING, menu_command::ZoomIn, L"Zoom In");
    ::AppendMenuW(m, MF_STRING | (state.zoomedIn ? MF_ENABLED : MF_GRAYED), menu_command::ZoomOut, L"Zoom Out");
    ::AppendMenuW(m, MF_STRING, menu_command::ShowAll, L"100%");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    // The menu owns the submenu from here on.
    ::AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(quality.release()), L"Quality");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(m, MF_STRING | checked(state.playing), menu_command::Play, L"Play");
    ::AppendMenuW(m, MF_STRING | checked(state.loop), menu_command::Loop, L"Loop");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(m, MF_STRING, menu_command::Rewind, L"Rewind");
    ::AppendMenuW(m, MF_STRING, menu_command::Forward, L"Forward");
    ::AppendMenuW(m, MF_STRING, menu_command::Back, L"Back");
    return menu;
}

} // namespace axplayer
