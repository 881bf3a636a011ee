#pragma once
// Joysticks and gamepads read through the multimedia joystick interface on
// each tick of the main form's polling timer; what they do comes from
// devices/joystick.h.
//
// Test feed: see kJoystickReadingsVariable.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/fs_command_dispatcher.h"
#include "devices/joystick.h"
#include "flashhost/flash_control.h"

namespace ax {

class JoystickShell {
public:
    // Installed by the show step; the key table is copied now, so later
    // changes to the record have no effect.
    // `JoystickMode` is read on every poll, the commands' `Joy1Off` and
    // `Joy2Off` too.
    JoystickShell(HWND window, TShockwaveFlash& flash, const ProjectSettings& settings, const CommandState& commands);

    void PollJoystick();

private:
    std::optional<JoystickReading> Read(int joystick);
    void CarryOut(const JoystickEffect& effect);

    Rect ControlOnScreen() const;

    HWND window_;
    TShockwaveFlash& flash_;
    const ProjectSettings& settings_;
    const CommandState& commands_;
    JoystickPoller poller_;
    std::string feedPath_;
    std::optional<std::vector<JoystickReading>> fed_;
    size_t nextFed_ = 0;
};

} // namespace ax
