// Outside code joins a packed run: a probe plug-in that writes down every
// call it receives and answers the movie's commands through the host
// callback, a launcher library called before the window shows, and a
// satellite tool whose folder is assembled at start-up and removed at exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/file_system.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

std::vector<uint8_t> Fixture(const char* name) { return ReadWholeFile(std::string(AX_FIXTURES_DIR "\\") + name); }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    if (!FileExists(path)) return lines;
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (b != '\r') {
            line += char(b);
        }
    }
    return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Frame 1 sends the probe commands that need nothing of the movie; frame 2
// sends, once, those that set a variable and add a file, and starts the
// tool (the player is set up and the runtime's environment published by
// then); frames 2 and 3 loop, letting the plug-in read a variable, loading
// the file it added and putting what it set and the file's variable into
// the caption through a command the plug-in hands back.
std::vector<uint8_t> ProbeMovie(const std::string& toolReport) {
    Movie m(100, 80, 12, 8);
    Shape box;
    box.Rect(10, 10, 60, 40, box.SolidFill({0, 120, 240}));
    Actions first;
    first.Set("movieVar", "42");
    for (const char* command :
         {"t:probe.crash", "t:probe.raise", "t:probe.window", "tcommand:Probe.Upper", "t:other.x"})
        first.FSCommand("exec", command);
    // The plug-in answers these from inside the first frame.
    first.FSCommand("exec", "t:probe.set:fromPlugin=hello").FSCommand("exec", "t:probe.file:plugin.txt|fromFile=yes");
    first.FSCommand("exec", "t:probe.get:movieVar");
    first.Push("plugin.txt").Push("_root").GetUrl2(0xC0);
    m.Place(1, m.DefineShape(box)).Action(first).ShowFrame();
    // The tool looks for the shown main window; the first frame runs before it shows.
    Actions loop;
    loop.Push("started").GetVariable().If("started");
    loop.FSCommand("exec", "clock\\KCLOCK.EXE " + toolReport).Set("started", "1").Label("started");
    loop.Push("FSCommand:exec").Push("t:probe.caption:").Push("fromPlugin").GetVariable().StringAdd();
    loop.Push("|").StringAdd().Push("fromFile").GetVariable().StringAdd().GetUrl2(0);
    m.Action(loop).ShowFrame();
    m.Action(Actions().GotoFrame(1).Play()).ShowFrame();
    return m.Bytes();
}

class PluginsTest : public testing::Test {
protected:
    void SetUp() override {
        RemoveRuntimeFolders();
        for (const std::string& f : {log, launcherReport, toolReport}) RemoveFile(f);
    }
    void TearDown() override { SetUp(); }
    const std::string log = TempFolder() + "axprobe.log";
    const std::string launcherReport = TempFolder() + "axlauncher.txt";
    const std::string toolReport = TempFolder() + "axtool.txt";
};

TEST_F(PluginsTest, PluginLauncherAndSatelliteToolJoinTheRun) {
    ProjectSettings s = CharacterSettings("AxE2EPlugins");
    s.SetPlugInList("probe.\x0Bprobe.dll " + log + "\n");
    s.SetStartupCommands("beforeshow=launcher.dll " + launcherReport + "\r\nnot a command");
    PackedRuntime packed({{"movie.swf", ProbeMovie(toolReport), kTagMainMovie},
                          {"probe.dll", Fixture("probe_plugin.dll"), "."},
                          {"launcher.dll", Fixture("launcher_library.dll"), "."},
                          {"KCLOCK.EXE", Fixture("satellite_tool.exe"), "KWIRK.TOOL"},
                          {"face.txt", Bytes("a clock face"), "KWIRK.SATELLITE:KCLOCK.EXE"},
                          {"clock.kwirks.ini", Bytes("[CLOCK]\r\nsize=1\r\n"), "KWIRK."}},
                         &s);
    const std::string toolFolder = TempFolder() + "Tsr_Rt\\clock\\";
    {
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w) << "exit code " << run.WaitForExit(0);
        // The plug-in set a variable and added a file; the movie read both and
        // the caption command came back from the plug-in.
        EXPECT_TRUE(WaitForCaption(w, "hello|yes")) << WindowCaption(w);

        // The launcher ran before the window showed, with the main window.
        EXPECT_EQ(Lines(launcherReport), std::vector<std::string>{"visible=0 class=T_AXEngine main"});

        // The tool's folder holds its ini, its program and its file, and the
        // tool found the runtime.
        for (const char* name : {"kwirks.ini", "KCLOCK.EXE", "face.txt"})
            EXPECT_TRUE(FileExists(toolFolder + name)) << name;
        for (int i = 0; i < 50 && Lines(toolReport).empty(); ++i) Pump(100);
        const std::vector<std::string> tool = Lines(toolReport);
        ASSERT_EQ(tool.size(), 1u);
        EXPECT_EQ(tool[0].substr(0, 24), "ini=1 face=1 window=1 an");
        EXPECT_NE(tool[0], "ini=1 face=1 window=1 answer=0");
        EXPECT_EQ(run.Close(), 0u);
    }

    const std::vector<std::string> lines = Lines(log);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "init " + log);
    EXPECT_EQ(lines[1], "refused -1,-1,-1,0");
    // Every prefixed command arrived with its argument, in its own letter
    // case, also after the plug-in crashed and raised; others did not.
    const std::vector<std::string> expected = {"command probe.crash",
                                               "command probe.raise",
                                               "command probe.window",
                                               "window main=T_AXEngine main app=yes full=0 flash=com",
                                               "command Probe.Upper",
                                               "command probe.set:fromPlugin=hello",
                                               "command probe.file:plugin.txt|fromFile=yes",
                                               "command probe.get:movieVar",
                                               "get movieVar=42 0"};
    size_t at = 0;
    for (const std::string& line : expected) {
        const size_t found = IndexOf(lines, line);
        ASSERT_LT(found, lines.size()) << line;
        EXPECT_GE(found, at) << line;
        at = found;
    }
    EXPECT_EQ(IndexOf(lines, "command other.x"), lines.size());
    // The notifications came once each, in order, and the plug-in was
    // uninitialised and freed before the process ended.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "beforeshow visible=0"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "aftershow visible=1"), 1);
    EXPECT_LT(IndexOf(lines, "beforeshow visible=0"), IndexOf(lines, "aftershow visible=1"));
    EXPECT_EQ(lines[lines.size() - 2], "uninit 0");
    EXPECT_EQ(lines.back(), "detach free");

    // Everything the run wrote is gone, the tool's copies included.
    EXPECT_FALSE(FolderExists(toolFolder));
    EXPECT_FALSE(FolderExists(TempFolder() + "Tsr_Rt"));
}

// A plug-in that crashes in its init is reported once and stays in use; a
// listed plug-in that is not there is passed over without a word. The
// before-show launcher here is a program, started with its parameters.
TEST_F(PluginsTest, CrashingAndMissingPluginsLeaveTheRunGoing) {
    ProjectSettings s = CharacterSettings("AxE2EPluginFaults");
    s.SetPlugInList("gone.\x0Bgone.dll x\nprobe.\x0Bprobe.dll crash-init " + log + "\n");
    s.SetStartupCommands("beforeshow=starter.exe " + toolReport);
    Movie m(100, 80, 12, 8);
    Shape box;
    box.Rect(10, 10, 60, 40, box.SolidFill({0, 120, 240}));
    m.Place(1, m.DefineShape(box)).ShowFrame();
    m.Action(Actions().FSCommand("exec", "t:probe.still").Stop()).ShowFrame();
    PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie},
                          {"probe.dll", Fixture("probe_plugin.dll"), "."},
                          {"starter.exe", Fixture("satellite_tool.exe"), "."}},
                         &s);
    {
        RunningRuntime run(packed.Path());
        EXPECT_EQ(run.DismissMessageBox(), "Error initializing plug-in probe.dll");
        ASSERT_TRUE(run.WaitForMainWindow());
        for (int i = 0; i < 50 && IndexOf(Lines(log), "command probe.still") == Lines(log).size(); ++i) Pump(100);
        for (int i = 0; i < 50 && Lines(toolReport).empty(); ++i) Pump(100);
        EXPECT_EQ(Lines(toolReport).size(), 1u);
        EXPECT_EQ(run.Close(), 0u);
    }
    const std::vector<std::string> lines = Lines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "init crash-init " + log);
    EXPECT_LT(IndexOf(lines, "command probe.still"), lines.size());
    EXPECT_EQ(lines.back(), "detach free");
}

} // namespace
} // namespace ax::e2e
