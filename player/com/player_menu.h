#pragma once
// The player's own context menu. Hosts recognise its items by these command
// numbers (they remove some and append their own), so they must not change.
#include <windows.h>

#include "base/unique_handle.h"

namespace axplayer {

namespace menu_command {
inline constexpr UINT ZoomIn = 20042;
inline constexpr UINT ZoomOut = 20030;
inline constexpr UINT ShowAll = 20046; // "100%"
inline constexpr UINT Play = 20039;
inline constexpr UINT Loop = 20043;
inline constexpr UINT Rewind = 20025;
inline constexpr UINT Forward = 20040;
inline constexpr UINT Back = 20041;
// The Quality submenu's items.
inline constexpr UINT QualityLow = 20031;
inline constexpr UINT QualityMedium = 20032;
inline constexpr UINT QualityHigh = 20033;
} // namespace menu_command

using ax::UniqueMenu;

struct PlayerMenuState {
    bool playing = false;
    bool loop = false;
    bool zoomedIn = false;
    UINT checkedQuality = 0; // one of the Quality commands, or 0
};

UniqueMenu BuildPlayerMenu(const PlayerMenuState& state);

} // namespace axplayer
