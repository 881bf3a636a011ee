#include "settings/user_switches.h"

#include <array>
#include <utility>

namespace ax {
namespace {

constexpr int32_t kMissingBound = -32767;

int32_t Flag(uint8_t b) { return b ? 1 : 0; }

// name, member, default
struct SwitchEntry {
    const char* name;
    int32_t UserSwitches::*member;
    uint8_t (ProjectSettings::*defaultValue)() const;
};

const std::array<SwitchEntry, 9>& Entries() {
    static const std::array<SwitchEntry, 9> entries = {{
        {"MouseInteraction", &UserSwitches::MouseInteraction, &ProjectSettings::DefaultMouseInteraction},
        {"KeyboardInteraction", &UserSwitches::KeyboardInteraction, &ProjectSettings::DefaultKeyboardInteraction},
        {"DisplayRight", &UserSwitches::DisplayRight, &ProjectSettings::DefaultDisplayRight},
        {"Mute", &UserSwitches::Mute, &ProjectSettings::DefaultMute},
        {"AudioMute", &UserSwitches::AudioMute, &ProjectSettings::DefaultAudioMute},
        {"Desktop_Icon", &UserSwitches::Desktop_Icon, &ProjectSettings::DefaultDesktopIcon},
        {"SystemTray_Icon", &UserSwitches::SystemTray_Icon, &ProjectSettings::DefaultTrayIcon},
        {"AlwaysOnTop", &UserSwitches::AlwaysOnTop, &ProjectSettings::DefaultAlwaysOnTop},
        {"WindowsStartup", &UserSwitches::WindowsStartup, &ProjectSettings::DefaultWindowsStartup},
    }};
    return entries;
}

UserSwitches Defaults(const ProjectSettings& settings) {
    UserSwitches u;
    for (const SwitchEntry& e : Entries()) u.*e.member = Flag((settings.*e.defaultValue)());
    return u;
}

} // namespace

void ApplyPolicies(UserSwitches& u, const ProjectSettings& s) {
    const auto force = [](int32_t policy, int32_t& value) {
        if (policy < 2) value = policy;
    };
    force(s.MouseInteractionPolicy(), u.MouseInteraction);
    force(s.KeyboardInteractionPolicy(), u.KeyboardInteraction);
    force(s.KeepFlashMenuItems(), u.DisplayRight);
    force(s.DesktopIconPolicy(), u.Desktop_Icon);
    force(s.TrayIconPolicy(), u.SystemTray_Icon);
    force(s.AlwaysOnTopPolicy(), u.AlwaysOnTop);
    if (s.SoundPolicy() < 2) u.Mute = 1 - s.SoundPolicy();
    if (s.MusicPolicy() < 2) u.AudioMute = 1 - s.MusicPolicy();
    if (s.StartupOption() == 0) u.WindowsStartup = 0;
}

UserSwitches SwitchesFromProject(const ProjectSettings& settings) {
    UserSwitches u = Defaults(settings);
    ApplyPolicies(u, settings);
    return u;
}

UserSwitches LoadSwitches(SwitchStore& store, const ProjectSettings& settings) {
    UserSwitches u = Defaults(settings);
    const std::string marker = settings.InstanceName();
    if (settings.FirstRunDefaults() && !store.Read(marker)) {
        store.Write(marker, 1);
        SaveSwitches(store, u);
    } else {
        for (const SwitchEntry& e : Entries()) {
            const std::optional<int32_t> stored = store.Read(e.name);
            if (stored && (*stored == 0 || *stored == 1)) u.*e.member = *stored;
        }
    }
    ApplyPolicies(u, settings);
    return u;
}

void SaveSwitches(SwitchStore& store, const UserSwitches& u) {
    for (const SwitchEntry& e : Entries()) store.Write(e.name, u.*e.member);
}

void SaveMenuSwitches(SwitchStore& store, const UserSwitches& u) {
    store.Write("Mute", u.Mute);
    store.Write("AudioMute", u.AudioMute);
    store.Write("AlwaysOnTop", u.AlwaysOnTop);
    store.Write("WindowsStartup", u.WindowsStartup);
}

std::optional<StoredPlacement> LoadPlacement(SwitchStore& store) {
    StoredPlacement p;
    p.maximized = store.Read("FormMaximized").value_or(0) == 1;
    const auto bound = [&](const char* name) { return store.Read(name).value_or(kMissingBound); };
    p.left = bound("FormLeft");
    p.top = bound("FormTop");
    p.width = bound("FormWidth");
    p.height = bound("FormHeight");
    for (int32_t v : {p.left, p.top, p.width, p.height})
        if (v == kMissingBound) return std::nullopt;
    p.edge = store.Read("FormEdge").value_or(4);
    p.floatLeft = store.Read("Float_FormLeft");
    p.floatTop = store.Read("Float_FormTop");
    p.floatRight = store.Read("Float_FormRight");
    p.floatBottom = store.Read("Float_FormBottom");
    return p;
}

void SavePlacement(SwitchStore& store, const StoredPlacement& p) {
    store.Write("FormMaximized", p.maximized ? 1 : 0);
    if (p.maximized) return;
    store.Write("FormLeft", p.left);
    store.Write("FormTop", p.top);
    store.Write("FormWidth", p.width);
    store.Write("FormHeight", p.height);
    store.Write("FormEdge", p.edge);
    store.Write("Float_FormLeft", p.floatLeft.value_or(0));
    store.Write("Float_FormTop", p.floatTop.value_or(0));
    store.Write("Float_FormRight", p.floatRight.value_or(0));
    store.Write("Float_FormBottom", p.floatBottom.value_or(0));
}

} // namespace ax
