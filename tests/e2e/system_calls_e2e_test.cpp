// The movie's file, registry and macro requests pass through the runtime: a
// packed movie reads in-memory files, the runtime's answer files, a file
// named with a path macro, a file another program sends, and writes and
// reads the registry. It reports what it read in the window caption.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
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

// A packed movie loads a second one that is packed as an in-memory file into
// a clip: the second shows its box and sets the caption.
TEST_F(SystemCallsTest, MovieLoadsAnInMemoryMovieIntoAClip) {
    Movie inner(40, 40, 12, 8);
    Shape box;
    box.Rect(0, 0, 40, 40, box.SolidFill({0, 120, 240}));
    inner.Place(1, inner.DefineShape(box)).Action(Actions().FSCommand("exec", "t:setcaption:inner loaded"));
    inner.ShowFrame();
    Movie outer(100, 80, 12, 8);
    Timeline holder;
    holder.ShowFrame();
    outer.Place(1, outer.DefineSprite(holder), Matrix::Translate(50, 20), "holder");
    outer.Action(Actions().Push("inner.swf").Push("holder").GetUrl2(0x40)).ShowFrame();
    outer.Action(Actions().Stop()).ShowFrame();
    ProjectSettings s = CharacterSettings("AxE2ELoadMovie");
    PackedRuntime packed({{"movie.swf", outer.Bytes(), kTagMainMovie}, {"inner.swf", inner.Bytes(), kTagInMemoryFile}},
                         &s);
    RunningRuntime run(packed.Path());
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(WaitForCaption(w, "inner loaded")) << WindowCaption(w);
    Pump(500);
    const RECT r = WindowBounds(w);
    const COLORREF shown = ScreenPixel(r.left + 70, r.top + 40);
    EXPECT_EQ(shown, RGB(0, 120, 240)) << std::hex << shown;
    run.Close();
}

constexpr COLORREF kBackdrop = RGB(0, 160, 0);
constexpr COLORREF kTextRed = RGB(220, 0, 0);
constexpr COLORREF kLineBlue = RGB(0, 0, 230);

// A device-font field in red and a blue hairline under it, on nothing else.
std::vector<uint8_t> DeviceDrawingMovie() {
    Movie m(200, 60, 12, 8);
    m.Background({255, 255, 255});
    EditTextSpec e;
    e.x = 5, e.y = 0, e.w = 190, e.h = 45;
    e.fontClass = "_sans";
    e.sizePx = 32;
    e.text = "MMMMMM";
    e.color = {GetRValue(kTextRed), GetGValue(kTextRed), GetBValue(kTextRed)};
    e.readOnly = true;
    m.Place(1, m.DefineEditText(e));
    Shape line;
    line.Line(line.LineStyle(0, {GetRValue(kLineBlue), GetGValue(kLineBlue), GetBValue(kLineBlue)}))
        .MoveTo(10, 52.5)
        .LineTo(190, 52.5);
    m.Place(2, m.DefineShape(line, 4)).ShowFrame();
    return m.Bytes();
}

size_t CountNear(const std::vector<COLORREF>& pixels, COLORREF colour) {
    return size_t(std::count_if(pixels.begin(), pixels.end(), [&](COLORREF p) { return Near(p, colour); }));
}

// In a layered and in a colour-key window, the player's device text and
// hairline show in their own colour over the desktop: the runtime's GDI
// replacements make them opaque. With the import scan switched off they are
// drawn with alpha 0, and the desktop shows through them.
TEST_F(SystemCallsTest, DeviceTextAndHairlinesAreOpaqueInTransparentWindows) {
    PlainWindow desktop({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, kBackdrop, true);
    struct Case {
        bool layered, intercepted;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.layered ? "layered" : "colour key") +
                     (c.intercepted ? ", intercepted" : ", scan switched off"));
        ::SetEnvironmentVariableA("AXENGINE_NO_GDI_INTERCEPTION", c.intercepted ? nullptr : "1");
        ProjectSettings s = CharacterSettings("AxE2EDeviceDrawing");
        s.SetUseLayeredWindow(c.layered ? 1 : 0);
        PackedRuntime packed({{"movie.swf", DeviceDrawingMovie(), kTagMainMovie}}, &s);
        RunningRuntime run(packed.Path());
        ::SetEnvironmentVariableA("AXENGINE_NO_GDI_INTERCEPTION", nullptr);
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        Pump(1500);
        const RECT r = WindowBounds(w);
        const std::vector<COLORREF> text = ScreenPixels({r.left + 5, r.top, r.left + 195, r.top + 45});
        const std::vector<COLORREF> line = ScreenPixels({r.left + 20, r.top + 50, r.left + 180, r.top + 55});
        if (c.intercepted) {
            EXPECT_GT(CountNear(text, kTextRed), 50u);
            EXPECT_GE(CountNear(line, kLineBlue), 150u);
        } else {
            EXPECT_EQ(CountNear(text, kTextRed), 0u);
            EXPECT_EQ(CountNear(line, kLineBlue), 0u);
            EXPECT_GT(CountNear(text, kBackdrop), 0u);
        }
        run.Close();
    }
}

} // namespace
} // namespace ax::e2e
