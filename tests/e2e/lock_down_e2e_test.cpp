#include <gtest/gtest.h>

#include <optional>

#include "base/byte_io.h"
#include "base/file_system.h"
#include "base/system_text.h"
#include "desktop/lock_down_area.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"

namespace ax::e2e {
namespace {

// The runtime's shared block, read by name; empty when there is none.
std::vector<uint8_t> ReadArea(const std::string& instanceSuffix) {
    UniqueKernelHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, LockDownAreaName(instanceSuffix).c_str()));
    if (!mapping) return {};
    UniqueMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, kLockDownMappedSize));
    if (!view) return {};
    const auto* bytes = static_cast<const uint8_t*>(view.get());
    return {bytes, bytes + kLockDownMappedSize};
}

// A hotkey that another program holds cannot be registered here.
bool HotKeyTaken(UINT modifiers, UINT key) {
    if (!::RegisterHotKey(nullptr, 0x7000, modifiers, key)) return true;
    ::UnregisterHotKey(nullptr, 0x7000);
    return false;
}

// The runtime folder of a running runtime ("Tsr_Rt" plus a counter)
// and the suffix its shared block is named with ("_TSR_RT" plus the counter).
struct RuntimeInstance {
    std::string folder;
    std::string suffix;
};
RuntimeInstance InstanceOf(const RunningRuntime& run) {
    std::string folder = run.Environment("TessaroLocalDir_RootDir");
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::string counter = folder.substr(folder.rfind("Tsr_Rt") + 6);
    return {folder, "_TSR_RT" + counter};
}

constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingRenames[] = "PendingFileRenameOperations";

// Whether the file is listed for deletion at the next start of the system.
bool DeletionScheduled(const std::string& path) {
    UniqueHKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    std::vector<char> names(65536);
    DWORD size = DWORD(names.size());
    if (::RegQueryValueExA(key.get(), kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(names.data()),
                           &size) != ERROR_SUCCESS)
        return false;
    // Pairs of names, source then target; an empty target deletes.
    std::vector<std::string> entries;
    for (size_t at = 0; at + 1 < size; at += entries.back().size() + 1) entries.emplace_back(&names[at]);
    for (size_t i = 0; i + 1 < entries.size(); i += 2)
        if (_stricmp(entries[i].c_str(), ("\\??\\" + path).c_str()) == 0 && entries[i + 1].empty()) return true;
    return false;
}

// A focused window of this process that records the keys typed into it.
class KeyProbe {
public:
    KeyProbe() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "AxE2EKeyProbe";
        ::RegisterClassA(&wc);
        window_.reset(::CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                      nullptr, wc.hInstance, nullptr));
        ::SetForegroundWindow(window_.get());
        ::SetFocus(window_.get());
        Pump(200);
        keys.clear();
    }
    // Types the keys (pressed in order, released in reverse) and returns the
    // key-downs that reached the window.
    std::vector<WPARAM> Type(std::initializer_list<BYTE> combination) {
        keys.clear();
        for (BYTE k : combination) ::keybd_event(k, 0, 0, 0);
        for (auto k = std::rbegin(combination); k != std::rend(combination); ++k)
            ::keybd_event(*k, 0, KEYEVENTF_KEYUP, 0);
        Pump(300);
        return keys;
    }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            keys.push_back(wp);
            return 0; // Alt+F4 and the menu key are only recorded
        }
        return ::DefWindowProcA(w, m, wp, lp);
    }
    static void Pump(DWORD ms) {
        for (DWORD waited = 0; waited < ms; waited += 10) {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
            ::Sleep(10);
        }
    }
    static inline std::vector<WPARAM> keys;
    UniqueWindow window_;
};

class LockDownTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override {
        RemoveRuntimeFolders();
        // The tests' own Wine prefix: no deletion left pending from them.
        UniqueHKey key;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS)
            ::RegDeleteValueA(key.get(), kPendingRenames);
    }

    static ProjectSettings Settings(int lockSystemKeys, int blockScreenSaver, int capturePrintScreen,
                                    int disableTaskSwitch) {
        ProjectSettings s;
        s.SetInstanceName("AxE2ELockDown");
        s.SetLockSystemKeys(lockSystemKeys);
        s.SetBlockScreenSaver(blockScreenSaver);
        s.SetCapturePrintScreen(capturePrintScreen);
        s.SetDisableTaskSwitch(disableTaskSwitch);
        return s;
    }
    // Packs the movie and the given library bytes, and starts the runtime.
    RunningRuntime& Start(const ProjectSettings& s, const std::vector<uint8_t>& library) {
        packed_.emplace(
            std::vector<PackedFile>{{"movie.swf", TinyMovie(), kTagMainMovie}, {"axdll.dll", library, kTagHookLibrary}},
            &s);
        return run_.emplace(packed_->Path());
    }

private:
    std::optional<PackedRuntime> packed_;
    std::optional<RunningRuntime> run_;
};

TEST_F(LockDownTest, FullLockDownSharesItsStateAndLeavesNothingBehind) {
    RunningRuntime& run = Start(Settings(1, 1, 1, 1), ReadWholeFile(AX_HOOK_LIBRARY_DLL));
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    const RuntimeInstance instance = InstanceOf(run);
    const std::string library = instance.folder + "\\axdll.dll";
    EXPECT_TRUE(FileExists(library));

    std::vector<uint8_t> area = ReadArea(instance.suffix);
    ASSERT_EQ(area.size(), kLockDownMappedSize);
    DWORD processId = 0;
    const DWORD thread = ::GetWindowThreadProcessId(w, &processId);
    const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(w));
    struct Word {
        uint32_t offset, value;
    } words[] = {{60, window}, {64, window}, {84, thread}, {1360, thread}, {116, processId}, {96, 1}};
    for (const auto& word : words) EXPECT_EQ(LoadU32(&area[word.offset]), word.value) << word.offset;
    for (uint32_t flag : {76, 81, 82, 1153, 2241, 2377}) EXPECT_EQ(area[flag], 1) << flag;
    for (uint32_t hook : {4, 8, 12, 16}) EXPECT_NE(LoadU32(&area[hook]), 0u) << hook;

    for (auto [modifiers, key] : {std::pair<UINT, UINT>{0, VK_SNAPSHOT},
                                  {MOD_ALT, VK_SNAPSHOT},
                                  {MOD_ALT, VK_TAB},
                                  {MOD_ALT | MOD_SHIFT, VK_NUMLOCK},
                                  {MOD_CONTROL | MOD_ALT, 'T'}})
        EXPECT_TRUE(HotKeyTaken(modifiers, key)) << modifiers << " " << key;
    EXPECT_EQ(::SendMessageA(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), -1);
    EXPECT_EQ(::SendMessageA(w, WM_SYSCOMMAND, SC_TASKLIST, 0), -1);

    // Typed into another program: the library's low-level hook holds back the
    // system keys before any window or hotkey sees them.
    {
        KeyProbe probe;
        using Keys = std::vector<WPARAM>;
        ASSERT_EQ(probe.Type({'A'}), Keys{'A'}); // the probe has the focus
        EXPECT_EQ(probe.Type({VK_LWIN}), Keys{});
        EXPECT_EQ(probe.Type({VK_MENU, VK_ESCAPE}), Keys{VK_MENU});
        EXPECT_EQ(probe.Type({VK_MENU, VK_TAB}), Keys{VK_MENU});
        EXPECT_EQ(probe.Type({VK_MENU, VK_F4}), (Keys{VK_MENU, VK_F4}));
    }

    EXPECT_EQ(run.Close(), 0u);
    // Wine keeps a hook library loaded in every process that one of its hooks
    // ran in (the desktop process among them) until its Wine session ends.
    // The file then stays in use, and so does the block, which the library
    // holds open; the runtime's part is the retried deletion, then the
    // deletion at restart, and the cleared window fields.
    EXPECT_TRUE(!FileExists(library) || DeletionScheduled(library));
    area = ReadArea(instance.suffix);
    if (!area.empty()) {
        for (uint32_t i = 56; i < 70; ++i) EXPECT_EQ(area[i], 0) << i;
        EXPECT_EQ(LoadU32(&area[32]), 0u);
        EXPECT_EQ(LoadU32(&area[36]), 0u);
    }
    EXPECT_FALSE(HotKeyTaken(0, VK_SNAPSHOT));
    EXPECT_FALSE(HotKeyTaken(MOD_ALT, VK_TAB));
}

TEST_F(LockDownTest, PrintScreenAloneTakesItsHotKeysWithoutTheLibrary) {
    RunningRuntime& run = Start(Settings(0, 0, 1, 0), ReadWholeFile(AX_HOOK_LIBRARY_DLL));
    HWND w = run.WaitForMainWindow();
    ASSERT_TRUE(w);
    const RuntimeInstance instance = InstanceOf(run);
    EXPECT_FALSE(FileExists(instance.folder + "\\axdll.dll"));
    EXPECT_TRUE(ReadArea(instance.suffix).empty());
    EXPECT_TRUE(HotKeyTaken(0, VK_SNAPSHOT));
    EXPECT_TRUE(HotKeyTaken(MOD_ALT, VK_SNAPSHOT));
    EXPECT_FALSE(HotKeyTaken(MOD_ALT | MOD_SHIFT, VK_NUMLOCK));
    // The project does not refuse the screen saver: the system's own handling answers.
    EXPECT_NE(::SendMessageA(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), -1);
    {
        KeyProbe probe; // nothing holds the system keys back
        using Keys = std::vector<WPARAM>;
        EXPECT_EQ(probe.Type({VK_LWIN}), Keys{VK_LWIN});
        EXPECT_EQ(probe.Type({VK_MENU, VK_ESCAPE}), (Keys{VK_MENU, VK_ESCAPE}));
        EXPECT_EQ(probe.Type({VK_MENU, VK_TAB}), (Keys{VK_MENU, VK_TAB}));
    }
    EXPECT_EQ(run.Close(), 0u);
    EXPECT_FALSE(HotKeyTaken(0, VK_SNAPSHOT));
}

TEST_F(LockDownTest, LibraryThatCannotLoadIsReportedAndLocksNothing) {
    const std::vector<uint8_t> junk(600, 0x5A);
    // The system's reason, as this process gets it for the same bytes.
    const std::string probe = TempFolder() + "axe2e-junk.dll";
    WriteFileBytes(probe, junk);
    ASSERT_FALSE(::LoadLibraryA(probe.c_str()));
    const DWORD error = ::GetLastError();
    ::DeleteFileA(probe.c_str());

    RunningRuntime& run = Start(Settings(1, 0, 1, 0), junk);
    EXPECT_EQ(run.DismissMessageBox(), "axdll.dll exists but have not loaded: " + SystemErrorText(error));
    ASSERT_TRUE(run.WaitForMainWindow());
    const RuntimeInstance instance = InstanceOf(run);
    EXPECT_FALSE(HotKeyTaken(0, VK_SNAPSHOT));
    EXPECT_FALSE(HotKeyTaken(MOD_ALT | MOD_SHIFT, VK_NUMLOCK));
    EXPECT_EQ(run.Close(), 0u);
    EXPECT_FALSE(FileExists(instance.folder + "\\axdll.dll")); // never loaded, so nothing holds it
}

} // namespace
} // namespace ax::e2e
