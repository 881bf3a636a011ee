#include "app/user_switches.h"

namespace ax {
namespace {

int32_t Apply(int32_t policy, int32_t choice) { return policy == 0 || policy == 1 ? policy : choice; }

} // namespace

UserSwitches SwitchesFromProject(const ProjectSettings& s) {
    UserSwitches u;
    u.MouseInteraction = Apply(s.MouseInteractionPolicy(), s.DefaultMouseInteraction() ? 1 : 0);
    u.KeyboardInteraction = Apply(s.KeyboardInteractionPolicy(), s.DefaultKeyboardInteraction() ? 1 : 0);
    u.DisplayRight = Apply(s.KeepFlashMenuItems(), s.DefaultDisplayRight() ? 1 : 0);
    u.AlwaysOnTop = Apply(s.AlwaysOnTopPolicy(), s.DefaultAlwaysOnTop() ? 1 : 0);
    return u;
}

} // namespace ax
