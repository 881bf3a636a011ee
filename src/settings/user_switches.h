#pragma once
// The nine switches of the person who runs the program, stored per
// executable in the current user's registry beside the window's last
// placement. The project gives each switch a default and a policy: forced
// off, forced on, or the user's choice.
#include <cstdint>
#include <optional>
#include <string>

#include "payload/settings_record.h"

namespace ax {

struct UserSwitches {
    int32_t MouseInteraction = 1;
    int32_t KeyboardInteraction = 1;
    int32_t DisplayRight = 1;
    int32_t Mute = 0;
    int32_t AudioMute = 0;
    int32_t Desktop_Icon = 0;
    int32_t SystemTray_Icon = 0;
    int32_t AlwaysOnTop = 0;
    int32_t WindowsStartup = 0;
};

// The switches' values in the registry, by name.
class SwitchStore {
public:
    virtual ~SwitchStore() = default;
    // Nothing when the value is missing or not a 32-bit number.
    virtual std::optional<int32_t> Read(const std::string& name) = 0;
    virtual void Write(const std::string& name, int32_t value) = 0;
};

// The project's defaults with its policies applied, before anything is read.
UserSwitches SwitchesFromProject(const ProjectSettings& settings);
// The policies applied to a choice.
void ApplyPolicies(UserSwitches& switches, const ProjectSettings& settings);

// Defaults, then the stored values (on a first run with `FirstRunDefaults`,
// the defaults are written instead), then the policies. A stored value that
// is not 0 or 1 leaves its default.
UserSwitches LoadSwitches(SwitchStore& store, const ProjectSettings& settings);
void SaveSwitches(SwitchStore& store, const UserSwitches& switches);
// The four that menu commands change.
void SaveMenuSwitches(SwitchStore& store, const UserSwitches& switches);

// The window's last placement.
struct StoredPlacement {
    bool maximized = false;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t edge = 4; // of the desktop bar: 0 left, 1 top, 2 right, 3 bottom, 4 none, 5 floating
    std::optional<int32_t> floatLeft, floatTop, floatRight, floatBottom;
};
// Nothing unless all four bounds were stored (-32767 counts as missing).
std::optional<StoredPlacement> LoadPlacement(SwitchStore& store);
void SavePlacement(SwitchStore& store, const StoredPlacement& placement);

} // namespace ax
