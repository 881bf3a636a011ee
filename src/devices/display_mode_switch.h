#pragma once
// Full screen in a display mode of its own: the switch made when the main
// window enters full screen, and the desktop's mode given back when it
// leaves or the program stops.
#include <windows.h>

#include <memory>

#include "app/window_placement.h"
#include "devices/direct_draw.h"
#include "devices/display_mode.h"
#include "payload/settings_record.h"

namespace ax {

class DisplayModeSwitch {
public:
    // `customMode` is the movie's custom mode; after each switch it holds the
    // mode that was set.
    DisplayModeSwitch(HWND window, const ProjectSettings& settings, DisplayMode& customMode)
        : window_(window), settings_(settings), customMode_(customMode) {}

    // Switches when the project asks for a mode. Throws EDirectDrawError
    // when DirectDraw cannot be had or refuses exclusive access; a refused
    // mode only fails the switch.
    void SwitchDisplayMode();
    // The desktop's own mode again; failures are ignored.
    void RestoreDisplay();
    bool DisplayModeSwitched() const { return bool(fullScreenDirectDraw_); }
    // The screen while switched: the mode that was set, from the origin.
    Rect SwitchedScreen() const { return {0, 0, customMode_.width, customMode_.height}; }

private:
    bool TryDisplayMode(DisplayMode& mode, bool sizeFallback);

    HWND window_;
    const ProjectSettings& settings_;
    DisplayMode& customMode_;
    // Exists exactly while a switch holds.
    std::unique_ptr<TDirectDraw> fullScreenDirectDraw_;
};

} // namespace ax
