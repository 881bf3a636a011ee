/*
 * End-to-end tests that build a packed runtime program, start it as a separate process through the
 * harness, and check what it shows, sets or leaves on disk. A PackedRuntime joins payload entries
 * and ProjectSettings into one executable, and a RunningRuntime runs it, then either waits for the
 * exit code or closes it. The StartupTest fixture removes the runtime folders before and after
 * each test, so folder names such as rt and rt + "1" start out free. The PackedProgram tests don't
 * use the fixture: they load the packed file as data to inspect its resources and version block,
 * and the icon test clears the runtime folders itself.
 */
#include <gtest/gtest.h>

#include "base/file_system.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"

namespace ax::e2e {
namespace {

class StartupTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    // Tests that run two instances at once, or that depend on single-instance lookup, pass their
    // own instance name so they don't find a process from another test.
    static ProjectSettings Basic(const std::string& instance = "AxE2E") {
        ProjectSettings s;
        s.SetInstanceName(instance);
        s.SetWindowCaption("E2E character");
        return s;
    }
    // The runtime folder these tests expect under the temp folder. When it is taken, the tests
    // expect the runtime to use rt + "1" instead, with no separator in between.
    const std::string rt = TempFolder() + "Tsr_Rt";
};

TEST_F(StartupTest, RuntimeWithoutSessionReportsItAndEnds) {
    PackedRuntime bare = PackedRuntime::Bare();
    RunningRuntime run(bare.Path());
    EXPECT_EQ(run.DismissMessageBox(), "Session not found on extract from " + bare.Path());
    // A missing session ends the process by itself with exit code 2 once the box is dismissed.
    EXPECT_EQ(run.WaitForExit(), 2u);
}

TEST_F(StartupTest, DamagedSessionReportsItAndEnds) {
    ProjectSettings s = Basic();
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
    // Flip one byte of the settings file's header: the session is still found.
    std::vector<uint8_t> bytes = ReadWholeFile(packed.Path());
    // The runtime executable's own bytes are read only for their size: the test takes the payload
    // to begin right after them, so runtime.size() + 100 lands inside the packed data.
    std::vector<uint8_t> runtime = ReadWholeFile(AX_RUNTIME_EXE);
    bytes[runtime.size() + 100] ^= 0x40;
    WriteFileBytes(packed.Path(), bytes);
    RunningRuntime run(packed.Path());
    EXPECT_EQ(run.DismissMessageBox(), "File prefix format error on extract from " + packed.Path());
    EXPECT_EQ(run.WaitForExit(), 2u);
}

TEST_F(StartupTest, TempFolderThatCannotHoldTheRuntimeFolderIsReported) {
    ProjectSettings s = Basic();
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
    const std::string missing = packed.Folder() + "\\no-such-folder";
    // TMP is set before RunningRuntime is built so the child process inherits it, and restored
    // right after so later tests get the real temp folder. The expected message shows that the
    // runtime builds its folder as TMP + "\Tsr_Rt".
    char saved[MAX_PATH] = {};
    ::GetEnvironmentVariableA("TMP", saved, MAX_PATH);
    ::SetEnvironmentVariableA("TMP", missing.c_str()); // inherited by the runtime
    RunningRuntime run(packed.Path());
    ::SetEnvironmentVariableA("TMP", saved);
    EXPECT_EQ(run.DismissMessageBox(), "Can't create dir " + missing + "\\Tsr_Rt");
    // Unlike the session errors, this run is ended through Close and is expected to give 0 rather
    // than 2.
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(StartupTest, WindowStylesFollowTheSettings) {
    // Each case gives style bits that must be set, style bits that must be clear, and extended
    // bits that must be set. Bits the case does not name are not checked. For example, "docking
    // bar" (borderless with dockTop) needs WS_POPUP and WS_EX_TOOLWINDOW and must lack WS_CAPTION.
    struct Case {
        const char* what;
        int borderless, hideCaption, resizable, dockTop;
        DWORD styleSet, styleClear, exSet;
    } cases[] = {
        {"pop-up with sizing frame, no caption", 0, 1, 1, 0, WS_POPUP | WS_THICKFRAME, WS_CAPTION, 0},
        {"borderless", 1, 0, 0, 0, WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_BORDER, 0},
        {"framed", 0, 0, 0, 0, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_THICKFRAME, 0},
        {"docking bar", 1, 0, 0, 1, WS_POPUP, WS_CAPTION, WS_EX_TOOLWINDOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectSettings s = Basic();
        s.SetBorderless(c.borderless);
        s.SetHideCaption(c.hideCaption);
        s.SetResizable(c.resizable);
        s.SetDockTop(c.dockTop);
        // OpaqueWindow is held at 1 in every case, so only the four flags differ between cases.
        s.SetOpaqueWindow(1);
        PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
        RunningRuntime run(packed.Path());
        HWND w = run.WaitForMainWindow();
        ASSERT_TRUE(w);
        // GetWindowLongA returns a signed LONG, so it is cast to DWORD for the unsigned mask
        // comparisons below.
        DWORD style = DWORD(::GetWindowLongA(w, GWL_STYLE)), ex = DWORD(::GetWindowLongA(w, GWL_EXSTYLE));
        EXPECT_EQ(style & c.styleSet, c.styleSet);
        EXPECT_EQ(style & c.styleClear, 0u);
        EXPECT_EQ(ex & c.exSet, c.exSet);
        EXPECT_EQ(run.Close(), 0u);
    }
}

TEST_F(StartupTest, PayloadLandsWhereItsTagSaysAndIsRemovedAtExit) {
    ProjectSettings s = Basic();
    // The tag decides where each entry goes. A folder tag puts the file under rt in that folder,
    // and an empty tag puts it at the root. Names come out in lower case, and "Clock.kwirks.ini"
    // is expected as clock\kwirks.ini. The colon tags and the main movie never reach the disk.
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie},
                          {"Big.PNG", std::vector<uint8_t>(300, 1), "images\\big"},
                          {"ReadMe.TXT", std::vector<uint8_t>(20, 2), ""},
                          {"Clock.kwirks.ini", std::vector<uint8_t>(20, 3), ""},
                          {"Skin.jpg", std::vector<uint8_t>(200, 4), ":FrameScheme:"},
                          {"Data.xml", std::vector<uint8_t>(200, 5), ":InMemoryFile:"},
                          {"b.bmp", std::vector<uint8_t>(200, 6), ":ButtonStream:001"}},
                         &s);
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(run.WaitForMainWindow());
    EXPECT_TRUE(FileExists(rt + "\\images\\big\\big.png"));
    EXPECT_TRUE(FileExists(rt + "\\readme.txt"));
    EXPECT_TRUE(FileExists(rt + "\\clock\\kwirks.ini"));
    for (const char* memoryOnly : {"\\skin.jpg", "\\data.xml", "\\b.bmp", "\\movie.swf", "\\settings.ini"})
        EXPECT_FALSE(FileExists(rt + memoryOnly)) << memoryOnly;
    // Disk files make the runtime folder the working folder.
    EXPECT_EQ(run.CurrentDirectory(), rt + "\\");
    EXPECT_EQ(run.Environment("TessaroLocalDir_RootDir"), rt + "\\");
    EXPECT_EQ(run.Environment("TessaroLocalDir_InitialDir"), rt);
    EXPECT_EQ(run.Environment("TessaroEngine_ID"), std::to_string(run.ProcessId()));
    EXPECT_EQ(run.Environment("TessaroLocalDir_Engine"), packed.Path());
    // Only equality is checked: both variables must hold the same text, whatever it is.
    EXPECT_EQ(run.Environment("character.exe"), run.Environment("TessaroEngine_WH"));

    EXPECT_EQ(run.Close(), 0u);
    // At exit the runtime removes the folders of tagged files. The untagged readme.txt stays, so
    // rt itself stays too.
    EXPECT_FALSE(FolderExists(rt + "\\images"));
    EXPECT_FALSE(FolderExists(rt + "\\clock"));
    EXPECT_TRUE(FileExists(rt + "\\readme.txt")); // untagged: kept, and with it the folder
}

// With only in-memory payload nothing goes to disk, so the working folder and InitialDir are the
// packed program's own folder, and the empty rt is removed at exit.
TEST_F(StartupTest, MemoryOnlySessionWorksInTheStartFolder) {
    ProjectSettings s = Basic();
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}, {"a.xml", {1, 2, 3}, ":InMemoryFile:"}}, &s);
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Environment("TessaroLocalDir_InitialDir"), packed.Folder());
    EXPECT_EQ(run.CurrentDirectory(), packed.Folder() + "\\");
    EXPECT_EQ(run.Close(), 0u);
    EXPECT_FALSE(FolderExists(rt)); // nothing was written, so the empty folder went
}

TEST_F(StartupTest, SecondStartBringsTheFirstForwardWhenSingleInstance) {
    ProjectSettings s = Basic("AxE2ESingle");
    s.SetSingleInstance(1);
    // The "data" entry makes the first instance write to rt. The check that rt + "1" never appears
    // shows the second instance created no folder of its own.
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}, {"x.txt", {1}, "data"}}, &s);
    RunningRuntime first(packed.Path());
    HWND w = first.WaitForMainWindow();
    ASSERT_TRUE(w);
    ::ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(w));
    {
        // The inner scope destroys the second RunningRuntime before the restore of the first
        // window is checked.
        RunningRuntime second(packed.Path());
        EXPECT_EQ(second.WaitForExit(), 0u);
        // The second process ends with 0 and never makes a window of that class; it only brings
        // the first one forward.
        EXPECT_TRUE(WindowsOf(second.ProcessId(), "T_AXEngine main").empty());
    }
    // Restoring happens asynchronously in the first process, so the test polls up to 100 × 50 ms,
    // about 5 s.
    for (int i = 0; i < 100 && ::IsIconic(w); ++i) ::Sleep(50);
    EXPECT_FALSE(::IsIconic(w));
    EXPECT_FALSE(FolderExists(rt + "1"));
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(StartupTest, InstancesSideBySideGetTheirOwnFolders) {
    ProjectSettings s = Basic("AxE2EMulti");
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}, {"x.txt", {1}, "data"}}, &s);
    RunningRuntime first(packed.Path());
    ASSERT_TRUE(first.WaitForMainWindow());
    // Without SetSingleInstance the second start runs alongside the first and takes rt + "1", each
    // folder getting its own copy of data\x.txt.
    RunningRuntime second(packed.Path());
    ASSERT_TRUE(second.WaitForMainWindow());
    EXPECT_EQ(first.Environment("TessaroLocalDir_RootDir"), rt + "\\");
    EXPECT_EQ(second.Environment("TessaroLocalDir_RootDir"), rt + "1\\");
    EXPECT_TRUE(FileExists(rt + "\\data\\x.txt"));
    EXPECT_TRUE(FileExists(rt + "1\\data\\x.txt"));
    EXPECT_EQ(second.Close(), 0u);
    EXPECT_EQ(first.Close(), 0u);
}

TEST_F(StartupTest, StaleRuntimeFolderIsReplacedUnlessAFileIsOpen) {
    ProjectSettings s = Basic("AxE2EStale");
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}, {"x.txt", {1}, "data"}}, &s);
    ::CreateDirectoryA(rt.c_str(), nullptr);
    // A leftover rt from an earlier run holds a stray file; the first run is expected to clear it
    // and still use rt.
    WriteFileBytes(rt + "\\stale.txt", {1, 2, 3});
    {
        RunningRuntime run(packed.Path());
        ASSERT_TRUE(run.WaitForMainWindow());
        EXPECT_EQ(run.Environment("TessaroLocalDir_RootDir"), rt + "\\");
        EXPECT_FALSE(FileExists(rt + "\\stale.txt"));
        EXPECT_EQ(run.Close(), 0u);
    }
    ::CreateDirectoryA(rt.c_str(), nullptr);
    WriteFileBytes(rt + "\\held.txt", {1});
    // Share mode 0 opens the file exclusively, so the runtime cannot delete it or rt. It falls
    // back to rt + "1" and leaves held.txt in place.
    UniqueFile held(::CreateFileA((rt + "\\held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    RunningRuntime run(packed.Path());
    ASSERT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Environment("TessaroLocalDir_RootDir"), rt + "1\\");
    EXPECT_TRUE(FileExists(rt + "\\held.txt"));
    EXPECT_EQ(run.Close(), 0u);
}

} // namespace
} // namespace ax::e2e

namespace ax::e2e {
namespace {

// Section names of a PE file, from its section table.
std::vector<std::string> SectionNames(const std::string& path) {
    std::vector<std::string> names;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return names;
    // Only the first 4096 bytes are read, and the DOS header, the 32-bit NT headers and the
    // section table are all taken from that buffer. If the file cannot be opened, the list comes
    // back empty.
    std::vector<char> head(4096);
    DWORD read = 0;
    ::ReadFile(file, head.data(), DWORD(head.size()), &read, nullptr);
    ::CloseHandle(file);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head.data() + dos->e_lfanew);
    const auto* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        names.emplace_back(reinterpret_cast<const char*>(section[i].Name),
                           strnlen(reinterpret_cast<const char*>(section[i].Name), 8));
    return names;
}

TEST(PackedProgram, CarriesManifestIconAndVersionAndNoDebugInformation) {
    ProjectSettings s = CharacterSettings("AxE2EResources");
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
    HMODULE image = ::LoadLibraryExA(packed.Path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    EXPECT_TRUE(::FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))); // the manifest
    EXPECT_TRUE(::FindResourceA(image, "MAINICON", MAKEINTRESOURCEA(14)));          // RT_GROUP_ICON
    ::FreeLibrary(image);
    DWORD ignored = 0;
    std::vector<char> version(::GetFileVersionInfoSizeA(packed.Path().c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(::GetFileVersionInfoA(packed.Path().c_str(), 0, DWORD(version.size()), version.data()));
    char* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(version.data(), "\\StringFileInfo\\040904b0\\FileDescription",
                                 reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, "AX Engine runtime");
    // rfind(".debug", 0) returns 0 only when the name starts with ".debug", so this fails on any
    // debug section.
    for (const std::string& name : SectionNames(packed.Path())) EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
}

// A 32 x 32 icon of one colour, as an .ico file.
std::vector<uint8_t> OneColourIcon(COLORREF colour) {
    // ICONDIR (reserved 0, type 1, one image) followed by one directory entry: 32 × 32, no
    // palette, 1 plane, 32 bits per pixel. The size and offset are appended below.
    std::vector<uint8_t> ico{0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0};
    // 40 bytes of BITMAPINFOHEADER + 4096 bytes of colour (32 × 32 × 4) + 128 bytes of 1-bit mask
    // (32 rows × 4 bytes) = 4264. The image offset is 22, which is the 6-byte header plus the
    // 16-byte entry.
    const uint32_t bytes = 40 + 32 * 32 * 4 + 32 * 4;
    for (uint32_t v : {bytes, 22u})
        for (int i = 0; i < 4; ++i) ico.push_back(uint8_t(v >> 8 * i));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 32;
    header.biHeight = 64; // the picture and its mask
    header.biPlanes = 1;
    header.biBitCount = 32;
    const auto* h = reinterpret_cast<const uint8_t*>(&header);
    ico.insert(ico.end(), h, h + sizeof header);
    // Pixels are stored blue, green, red, alpha, with full alpha.
    for (int i = 0; i < 32 * 32; ++i) ico.insert(ico.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour), 255});
    ico.resize(ico.size() + 32 * 4, 0); // the mask: every pixel shown
    return ico;
}

// The colour in the middle of an icon's picture.
COLORREF IconColour(HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return CLR_INVALID;
    // GetIconInfo creates both bitmaps for the caller, so each one is wrapped to be freed even
    // when the early return below is taken.
    UniqueGdiObject colour(info.hbmColor), mask(info.hbmMask);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    // A negative height asks for top-down rows, so index 16 * 32 + 16 is row 16, column 16. The
    // code assumes a 32 × 32 icon.
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(32 * 32);
    UniqueDC dc(::CreateCompatibleDC(nullptr));
    if (!::GetDIBits(dc.get(), info.hbmColor, 0, 32, pixels.data(), &bi, DIB_RGB_COLORS)) return CLR_INVALID;
    const uint32_t p = pixels[16 * 32 + 16];
    // A 32-bit DIB pixel reads as 0x00RRGGBB, so red sits in bits 16–23.
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

// axpack gives the packed program the project's icon and version texts, and
// the edited program still starts.
TEST(PackedProgram, TakesTheProjectsIconAndVersionTexts) {
    // With no fixture, runtime folders and the project folder are cleared both here and at the
    // end.
    RemoveRuntimeFolders();
    const std::string folder = TempFolder() + "AxE2EIconProject\\";
    RemoveTree(folder);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    WriteFileBytes(folder + "movie.swf", TinyMovie());
    WriteFileBytes(folder + "red.ico", OneColourIcon(RGB(230, 20, 40)));
    const std::string project = "movie = \"movie.swf\"\nicon = \"red.ico\"\n"
                                "[version]\nFileVersion = \"2.3.4.5\"\nFileDescription = \"Red Creature\"\n"
                                "CompanyName = \"Ed\u00e9n Games\"\n"
                                "[settings]\nInstanceName = \"AxE2EIcon\"\nWindowCaption = \"Red\"\n";
    WriteFileBytes(folder + "project.toml", std::vector<uint8_t>(project.begin(), project.end()));
    const std::string exe = folder + "red.exe";
    std::string command = "\"" AX_AXPACK_EXE "\" build \"" + folder + "project.toml\" -o \"" + exe +
                          "\" --runtime \"" AX_RUNTIME_EXE "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process));
    UniqueKernelHandle thread(process.hThread), axpack(process.hProcess);
    // The build is given up to 60 s.
    ASSERT_EQ(::WaitForSingleObject(axpack.get(), 60000), WAIT_OBJECT_0);
    // exitCode starts at 1, so a failed GetExitCodeProcess cannot pass as success.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(axpack.get(), &exitCode);
    ASSERT_EQ(exitCode, 0u);

    HMODULE image = ::LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    HICON icon = static_cast<HICON>(::LoadImageA(image, "MAINICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_TRUE(icon);
    EXPECT_EQ(IconColour(icon), RGB(230, 20, 40));
    ::DestroyIcon(icon);
    EXPECT_TRUE(::FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) << "the manifest stays";
    ::FreeLibrary(image);

    DWORD ignored = 0;
    std::vector<char> version(::GetFileVersionInfoSizeA(exe.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(::GetFileVersionInfoA(exe.c_str(), 0, DWORD(version.size()), version.data()));
    // The name is widened byte by byte, which holds for these ASCII names. A missing value returns
    // "(none)", so the expectation shows a readable mismatch instead of a null.
    auto text = [&](const char* name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        std::wstring path = L"\\StringFileInfo\\040904b0\\" + std::wstring(name, name + strlen(name));
        return ::VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)
                   ? std::wstring(value)
                   : std::wstring(L"(none)");
    };
    EXPECT_EQ(text("FileDescription"), L"Red Creature");
    EXPECT_EQ(text("CompanyName"), L"Ed\u00e9n Games");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040005u);

    {
        RunningRuntime run(exe);
        EXPECT_TRUE(run.WaitForMainWindow()) << "the edited program starts and shows its window";
        EXPECT_EQ(run.Close(), 0u);
    }
    RemoveTree(folder);
    RemoveRuntimeFolders();
}

} // namespace
} // namespace ax::e2e
