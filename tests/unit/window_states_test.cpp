// The portable decisions of the window states and the user's switches:
// monitor choice and clones over layouts Wine cannot show, names of the tray
// tip, shortcut and start-up entry, switches with their policies, and the
// stored window placement.
#include <gtest/gtest.h>

#include <map>

#include "media/music_repeat.h"
#include "settings/setup_layout.h"
#include "settings/user_switches.h"
#include "windowstate/monitor_table.h"

namespace ax {
namespace {

const std::vector<MonitorEntry> kTwoSideBySide = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}},
                                                  {{1024, 0, 2048, 768}, {1024, 0, 2048, 768}}};
// A large primary, a smaller one to its left (negative coordinates) and one below.
const std::vector<MonitorEntry> kThree = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                          {{-1280, 100, 0, 1124}, {-1280, 100, 0, 1124}},
                                          {{0, 1080, 800, 1680}, {0, 1080, 800, 1650}}};

TEST(MonitorTable, ChoosesOneOrAllMonitors) {
    std::string missing;
    auto all = SelectMonitor(kTwoSideBySide, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->monitorRect, (Rect{0, 0, 2048, 768}));
    EXPECT_EQ(all->workAreaRect, (Rect{0, 0, 2048, 768}));
    auto second = SelectMonitor(kThree, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->monitorRect, (Rect{-1280, 100, 0, 1124}));
    EXPECT_EQ(SelectMonitor(kThree, 0)->monitorRect, (Rect{-1280, 0, 1920, 1680}));
    EXPECT_EQ(SelectMonitor(kThree, 0)->workAreaRect, (Rect{-1280, 0, 1920, 1650}));
    EXPECT_FALSE(SelectMonitor(kTwoSideBySide, -1, &missing));
    EXPECT_EQ(missing, "");
    EXPECT_FALSE(SelectMonitor(kTwoSideBySide, 3, &missing));
    EXPECT_EQ(missing, "Monitor No. 3 not found!");
    EXPECT_EQ(CloneMonitors(kThree, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(CloneMonitors(kThree, 3), (std::vector<int>{0, 1}));
}

TEST(MonitorTable, APlacementMustBeSeenOnSomeMonitor) {
    EXPECT_TRUE(VisibleOnAMonitor({-1200, 200, -1000, 400}, kThree));
    EXPECT_TRUE(VisibleOnAMonitor({1900, 1000, 2100, 1200}, kThree));  // partly on the primary
    EXPECT_FALSE(VisibleOnAMonitor({1000, 1200, 1200, 1400}, kThree)); // below the primary, right of the third
    EXPECT_FALSE(VisibleOnAMonitor({-5000, -5000, -4000, -4000}, kThree));
    EXPECT_FALSE(VisibleOnAMonitor({10, 10, 10, 300}, kThree)); // no width
    EXPECT_FALSE(VisibleOnAMonitor({0, 0, 9000, 300}, kThree)); // wider than all monitors
}

TEST(MonitorTable, MaximizedSkinnedWindowFillsAWorkArea) {
    const MonitorEntry second = {{-1280, 100, 0, 1124}, {-1240, 100, 0, 1100}}; // a bar on its left
    const Rect spanned = SelectMonitor(kThree, 0)->workAreaRect;
    // One monitor in use: that monitor's work area, relative to the monitor.
    MaximizedPlacement one = MaximizedPlacementFor(second, 0, spanned, true);
    EXPECT_EQ(one.position, (Point{second.work.left - second.screen.left, second.work.top - second.screen.top}));
    EXPECT_EQ(one.size, (Size{second.work.Width(), second.work.Height()}));
    EXPECT_FALSE(one.moveToOrigin);
    // All monitors: the spanned work area, and a window being maximized goes to the origin first.
    MaximizedPlacement all = MaximizedPlacementFor(second, 1, spanned, true);
    EXPECT_EQ(all.position, (Point{spanned.left - second.screen.left, spanned.top - second.screen.top}));
    EXPECT_EQ(all.size, (Size{spanned.Width(), spanned.Height()}));
    EXPECT_TRUE(all.moveToOrigin);
    // Without monitor information: the work area in use as it is.
    MaximizedPlacement unknown = MaximizedPlacementFor(std::nullopt, 0, {0, 0, 800, 570}, true);
    EXPECT_EQ(unknown.position, (Point{0, 0}));
    EXPECT_EQ(unknown.size, (Size{800, 570}));
    EXPECT_FALSE(unknown.moveToOrigin);
}

TEST(MonitorTable, NamesFromTheExecutable) {
    EXPECT_EQ(NameBeforeExe("Demo.EXE"), "Demo");
    EXPECT_EQ(NameBeforeExe("my.exe.tool.exe"), "my");
    EXPECT_EQ(NameBeforeExe("demo.com"), "");
    const StartupEntry e = StartupEntryFor("C:\\Program Files\\Pets\\Walker.Exe");
    EXPECT_EQ(e.name, "walker");
    EXPECT_EQ(e.data, "\"c:\\program files\\pets\\walker.exe\"");
}

struct MapStore : SwitchStore {
    std::map<std::string, int32_t> values;
    std::vector<std::string> written;
    std::optional<int32_t> Read(const std::string& name) override {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<int32_t>(it->second);
    }
    void Write(const std::string& name, int32_t value) override {
        values[name] = value;
        written.push_back(name);
    }
};

ProjectSettings UsersChoiceEverywhere() {
    ProjectSettings s;
    s.SetInstanceName("PetInstance");
    for (auto set :
         {&ProjectSettings::SetMouseInteractionPolicy, &ProjectSettings::SetKeyboardInteractionPolicy,
          &ProjectSettings::SetKeepFlashMenuItems, &ProjectSettings::SetDesktopIconPolicy,
          &ProjectSettings::SetTrayIconPolicy, &ProjectSettings::SetAlwaysOnTopPolicy, &ProjectSettings::SetSoundPolicy,
          &ProjectSettings::SetMusicPolicy, &ProjectSettings::SetStartupOption})
        (s.*set)(2);
    s.SetDefaultMouseInteraction(1);
    s.SetDefaultMute(0);
    return s;
}

TEST(UserSwitches, StoredChoicesYieldToPolicies) {
    ProjectSettings s = UsersChoiceEverywhere();
    MapStore store;
    store.values = {{"Mute", 1}, {"MouseInteraction", 0}, {"AlwaysOnTop", 7}, {"WindowsStartup", 1}};
    UserSwitches u = LoadSwitches(store, s);
    EXPECT_EQ(u.Mute, 1);
    EXPECT_EQ(u.MouseInteraction, 0);
    EXPECT_EQ(u.AlwaysOnTop, 0); // out of range: the default stays
    EXPECT_EQ(u.WindowsStartup, 1);
    EXPECT_TRUE(store.written.empty());

    s.SetSoundPolicy(0);   // sound forced off: muted whatever is stored
    s.SetStartupOption(0); // run at start-up forced off
    store.values["Mute"] = 0;
    u = LoadSwitches(store, s);
    EXPECT_EQ(u.Mute, 1);
    EXPECT_EQ(u.WindowsStartup, 0);
}

TEST(UserSwitches, FirstRunWritesTheDefaultsOnce) {
    ProjectSettings s = UsersChoiceEverywhere();
    s.SetFirstRunDefaults(1);
    s.SetDefaultTrayIcon(1);
    MapStore store;
    store.values["SystemTray_Icon"] = 0;
    EXPECT_EQ(LoadSwitches(store, s).SystemTray_Icon, 1);
    EXPECT_EQ(store.values["PetInstance"], 1);
    EXPECT_EQ(store.written.size(), 10u);
    store.values["SystemTray_Icon"] = 0;
    store.written.clear();
    EXPECT_EQ(LoadSwitches(store, s).SystemTray_Icon, 0); // the user's later choice counts
    EXPECT_TRUE(store.written.empty());

    UserSwitches u;
    SaveMenuSwitches(store, u);
    EXPECT_EQ(store.written, (std::vector<std::string>{"Mute", "AudioMute", "AlwaysOnTop", "WindowsStartup"}));
}

TEST(UserSwitches, PlacementNeedsAllFourBounds) {
    MapStore store;
    EXPECT_FALSE(LoadPlacement(store));
    StoredPlacement p;
    p.left = -20, p.top = 30, p.width = 200, p.height = 100, p.edge = 5, p.floatLeft = 1;
    SavePlacement(store, p);
    std::optional<StoredPlacement> back = LoadPlacement(store);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->left, -20);
    EXPECT_EQ(back->height, 100);
    EXPECT_EQ(back->edge, 5);
    EXPECT_EQ(back->floatLeft, 1);
    store.values["FormLeft"] = -32767;
    EXPECT_FALSE(LoadPlacement(store));
    store.values.erase("FormLeft");
    EXPECT_FALSE(LoadPlacement(store));
}

TEST(SetupLayout, TwoColumnsWithRowsSpreadOverTheHeight) {
    SetupLayoutInput in;
    in.clientWidth = 400;
    in.clientHeight = 300;
    in.headerLeft = 52;
    in.headerTop = 10;
    in.iconBottom = 42;
    in.visible = {true, false, true, false, false, false, false, true, false};
    in.headerHeight = [](int) { return 20; };
    in.labelHeight = [](int, int) { return 26; };
    const SetupLayout layout = LayOutSetup(in);
    EXPECT_EQ(layout.separator, (Rect{6, 52, 394, 53}));
    EXPECT_EQ(layout.boxes[0], (Rect{10, 68, 26, 85}));   // left column, first row
    EXPECT_EQ(layout.boxes[2], (Rect{200, 68, 216, 85})); // right column, same row
    EXPECT_EQ(layout.labels[2], (Rect{216, 70, 366, 96}));
    // The third starts a second row in the left column. The first pass puts it
    // at 96 + 10, its label ending at 134; the gap then spreads the rows over
    // the height: (300 - 134 - 30) / (3 div 2) + 10 = 146.
    EXPECT_EQ(layout.boxes[7].left, 10);
    EXPECT_EQ(layout.boxes[7].top, 96 + 146);
    EXPECT_EQ(layout.neededClientHeight, 134 + 30);
}

TEST(BackgroundMusic, PlaysItsCountThenCloses) {
    const auto plays = [](int32_t count) {
        MusicRepeat repeat;
        repeat.Start(count);
        int played = 1;
        // A busy device is stopped first; its stop notification comes back.
        EXPECT_EQ(repeat.AfterNotify(false), MusicRepeat::Step::Stop);
        while (repeat.AfterNotify(true) == MusicRepeat::Step::PlayAgain && played < 100) ++played;
        return played;
    };
    EXPECT_EQ(plays(3), 3);
    EXPECT_EQ(plays(1), 1);
    EXPECT_EQ(plays(-4), 1);
    EXPECT_EQ(plays(0), 100); // without end
}

} // namespace
} // namespace ax
