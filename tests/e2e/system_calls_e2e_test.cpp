// The movie's file, registry and macro requests pass through the runtime: a
// packed movie reads in-memory files, the runtime's answer files, a file
// named with a path macro, a file another program sends, and writes and
// reads the registry. It reports what it read in the window caption.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <random>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "swfgen/swfgen.h"

namespace ax::e2e {
namespace {

using namespace axplayer::swfgen;

Actions& LoadVariables(Actions& a, const std::string& file) { return a.Push(file).Push("_root").GetUrl2(0xC0); }

// Every loop: load the files, write and read the registry value, and show
// "m:<memory>|e:<engine>|r:<found><value>|l:<macro>|c:<copied>".
std::vector<uint8_t> ReaderMovie(const std::string& registryKey) {
    Movie m(100, 80, 12, 8);
    Shape box;
    box.Rect(10, 10, 60, 40, box.SolidFill({0, 120, 240}));
    const uint16_t boxId = m.DefineShape(box);
    Actions a;
    LoadVariables(a, "data.txt");
    LoadVariables(a, "EngineVars.txt");
    LoadVariables(a, "local%/macro.txt");
    LoadVariables(a, "copied.txt");
    a.FSCommand("exec", "t:writereg:" + registryKey + "\\Score=42");
    a.FSCommand("exec", "t:readreg:" + registryKey + "\\Score=none");
    LoadVariables(a, "ReadReg.txt");
    a.Push("FSCommand:exec").Push("t:setcaption:m:");
    for (const char* part :
         {"fromMemory", "|e:", "EnginePresent", "|r:", "RegFound", "RegValue", "|l:", "fromMacro", "|c:", "copied"}) {
        if (part[0] == '|')
            a.Push(part);
        else
            a.Push(part).GetVariable();
        a.StringAdd();
    }
    a.GetUrl2(0);
    m.Place(1, boxId).Action(a).ShowFrame();
    m.ShowFrame();
    return m.Bytes();
}

void SendFile(HWND w, uint32_t nameLength, const std::string& name, const std::string& content) {
    std::string block;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) block += char(v >> (8 * i));
    };
    put32(nameLength);
    block += name;
    put32(uint32_t(content.size()));
    block += content;
    COPYDATASTRUCT data{111, DWORD(block.size()), block.data()};
    ::SendMessageA(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

class SystemCallsTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }
};

TEST_F(SystemCallsTest, MovieReadsMemoryFilesMacroPathsOtherProgramsFilesAndTheRegistry) {
    const std::string key = "Software\\AXEngineE2E\\" + std::to_string(std::random_device{}() % 100000);
    ProjectSettings s = CharacterSettings("AxE2ESystemCalls");
    const std::string data = "fromMemory=yes";
    PackedRuntime packed({{"movie.swf", ReaderMovie(key), kTagMainMovie},
                          {"data.txt", std::vector<uint8_t>(data.begin(), data.end()), kTagInMemoryFile}},
                         &s);
    const std::string macro = "fromMacro=yes";
    WriteFileBytes(packed.Folder() + "\\macro.txt", std::vector<uint8_t>(macro.begin(), macro.end()));
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitForCaption(w, "|r:value42")) << WindowCaption(w);
    EXPECT_EQ(WindowCaption(w), "m:yes|e:1|r:value42|l:yes|c:undefined");

    // A block whose name runs past its end adds nothing; a sound one adds the file.
    SendFile(w, 400, "copied.txt", "copied=no");
    Pump(1000);
    EXPECT_EQ(WindowCaption(w), "m:yes|e:1|r:value42|l:yes|c:undefined");
    SendFile(w, 10, "copied.txt", "copied=yes");
    EXPECT_TRUE(WaitForCaption(w, "|c:yes")) << WindowCaption(w);

    char value[16] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), "Score", nullptr, value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "42");
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\AXEngineE2E");
    run.Close();
}

// A link named with a path macro reaches the system expanded: it runs a
// batch file beside the program, which leaves a mark.
TEST_F(SystemCallsTest, LinkWithAPathMacroReachesTheSystemExpanded) {
    ProjectSettings s = CharacterSettings("AxE2ELink");
    Movie m(100, 80, 12, 8);
    Shape box;
    box.Rect(10, 10, 60, 40, box.SolidFill({0, 120, 240}));
    Actions a;
    a.Push("local%/linked.bat").Push("_blank").GetUrl2(0);
    m.Place(1, m.DefineShape(box)).Action(a).ShowFrame();
    m.Action(Actions().Stop()).ShowFrame();
    PackedRuntime packed({{"movie.swf", m.Bytes(), kTagMainMovie}}, &s);
    const std::string script = "@echo linked>\"%~dp0linked.txt\"\r\n";
    WriteFileBytes(packed.Folder() + "\\linked.bat", std::vector<uint8_t>(script.begin(), script.end()));
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(run.WaitForMainWindow());
    bool linked = false;
    for (int i = 0; i < 100 && !linked; ++i) {
        Pump(100);
        linked = FileExists(packed.Folder() + "\\linked.txt");
    }
    EXPECT_TRUE(linked);
    run.Close();
}

} // namespace
} // namespace ax::e2e
