/*
 * Drives the hook library through its exported procedures without installing any hook. The library
 * is copied into a runtime folder under the temp folder, next to a page-file mapping whose name a
 * runtime of that folder uses. The fixture's Lock fills that shared block with flags and a
 * message-only window, and the procedures are then called directly with made-up key and message
 * structures. Held-back keys, posted messages and rewritten system commands are checked against
 * those flags. A second group tests LockDown's hot-key and system-command answers, which are built
 * from ProjectSettings and UserSwitches alone.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/unique_handle.h"
#include "desktop/lock_down.h"
#include "desktop/lock_down_area.h"

namespace ax {
namespace {

// The message the library posts captured keys with; Posted collects only this one.
constexpr UINT kKeyForMovie = WM_USER + 127;

// GetTempPathA ends the path with a backslash, which callers rely on when they append a name
// directly.
std::string TempFolder() {
    char buffer[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, buffer);
    return buffer;
}

// A copy of the hook library in a runtime folder of its own ("Tsr_Rt7"),
// with the shared block a runtime of that folder makes, written for a window
// of the test.
class HookLibrary : public testing::Test {
protected:
    // The process id keeps the root folder apart from other test processes that run at the same
    // time.
    void SetUp() override {
        root_ = TempFolder() + "axlockdown" + std::to_string(::GetCurrentProcessId());
        ::CreateDirectoryA(root_.c_str(), nullptr);
        // INVALID_HANDLE_VALUE backs the block with the page file, so nothing is written to disk;
        // the name is the one a "Tsr_Rt7" runtime would make.
        mapping_.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLockDownAreaSize,
                                            LockDownAreaName("_TSR_RT7").c_str()));
        ASSERT_TRUE(mapping_);
        view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, kLockDownMappedSize));
        ASSERT_TRUE(view_);
        // HWND_MESSAGE makes a message-only window: it takes posted messages and shows nothing.
        window_.reset(::CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
        ASSERT_TRUE(window_);
        // By default system keys and the screen saver are locked and task switching is not.
        Lock(true, true, false);
    }
    void TearDown() override {
        Unload();
        ::RemoveDirectoryA(root_.c_str());
    }

    std::span<uint8_t> Area() { return {static_cast<uint8_t*>(view_.get()), kLockDownMappedSize}; }
    // The block is cleared first, so no flag from an earlier call survives into the next case.
    void Lock(bool systemKeys, bool screenSaver, bool taskSwitch) {
        ClearLockDownArea(Area());
        LockDownAreaValues v;
        // The block stores the window handle in 32 bits.
        v.mainWindow = uint32_t(reinterpret_cast<uintptr_t>(window_.get()));
        v.lockSystemKeys = systemKeys;
        v.blockScreenSaver = screenSaver;
        v.disableTaskSwitch = taskSwitch;
        WriteLockDownArea(Area(), v);
    }
    // procs_ keeps the order of the names: 0 is the low-level keyboard procedure, 2 the CBT one, 3
    // the one handed finished messages.
    void Load(const std::string& folderName = "Tsr_Rt7") {
        folder_ = root_ + "\\" + folderName;
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        path_ = folder_ + "\\axdll.dll";
        ASSERT_TRUE(::CopyFileA(AX_HOOK_LIBRARY_DLL, path_.c_str(), FALSE));
        library_.reset(::LoadLibraryA(path_.c_str()));
        ASSERT_TRUE(library_);
        for (const char* name : {"LLKProc", "KProc", "CProc", "GProc"})
            procs_.push_back(ProcAddress<HOOKPROC>(library_.get(), name));
    }
    // The library is freed before its file is deleted, since Windows will not delete a loaded
    // module.
    void Unload() {
        procs_.clear();
        library_.reset();
        ::DeleteFileA(path_.c_str());
        ::RemoveDirectoryA(folder_.c_str());
    }
    // True when the low-level hook holds the key back.
    bool LowLevelKey(DWORD key, bool alt, WPARAM message = WM_KEYDOWN) {
        KBDLLHOOKSTRUCT k{};
        k.vkCode = key;
        k.flags = alt ? LLKHF_ALTDOWN : 0;
        // Matches what the system sends: a key pressed with Alt down arrives as WM_SYSKEYDOWN.
        if (alt && message == WM_KEYDOWN) message = WM_SYSKEYDOWN;
        return procs_[0](HC_ACTION, message, reinterpret_cast<LPARAM>(&k)) != 0;
    }
    // The key messages the library posted to the window.
    std::vector<std::pair<WPARAM, LPARAM>> Posted() {
        // Drains the queue, so each call sees only what was posted since the previous one.
        std::vector<std::pair<WPARAM, LPARAM>> keys;
        MSG msg;
        while (::PeekMessageA(&msg, window_.get(), kKeyForMovie, kKeyForMovie, PM_REMOVE))
            keys.push_back({msg.wParam, msg.lParam});
        return keys;
    }
    // The procedure may rewrite the message in place, and turning it into WM_NULL is how a command
    // gets dropped.
    UINT AfterMessageHook(WPARAM command) {
        MSG msg{};
        msg.message = WM_SYSCOMMAND;
        msg.wParam = command;
        procs_[3](HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
        return msg.message;
    }
    // A nonzero return from the CBT procedure refuses the command.
    bool CbtRefuses(WPARAM command) { return procs_[2](HCBT_SYSCOMMAND, command, 0) != 0; }

    std::string root_, folder_, path_;
    UniqueKernelHandle mapping_;
    UniqueMappedView view_;
    UniqueWindow window_;
    UniqueModule library_;
    std::vector<HOOKPROC> procs_;
};

// Walks the import directory of the loaded image, read as a 32-bit PE, and allows only the three
// named system libraries.
TEST_F(HookLibrary, ExportsItsProceduresAndNeedsOnlySystemLibraries) {
    Load();
    for (HOOKPROC proc : procs_) EXPECT_TRUE(proc);
    auto* base = reinterpret_cast<const uint8_t*>(library_.get());
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::set<std::string> imports;
    // The descriptor list ends with an entry whose Name is zero.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        std::string name = reinterpret_cast<const char*>(base + d->Name);
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(::tolower(c)); });
        imports.insert(name);
    }
    for (const auto& name : imports)
        EXPECT_TRUE(name == "kernel32.dll" || name == "user32.dll" || name == "msvcrt.dll") << name;
}

TEST_F(HookLibrary, LowLevelHookHoldsBackSystemKeysWhileLocked) {
    Load();
    struct Case {
        const char* what;
        bool systemKeys, taskSwitch;
        DWORD key;
        bool alt, swallowed;
    } cases[] = {
        {"Alt+Tab, system keys", true, false, VK_TAB, true, true},
        {"Alt+Tab, task switching", false, true, VK_TAB, true, true},
        {"Tab alone", true, true, VK_TAB, false, false},
        {"Alt+Esc", true, false, VK_ESCAPE, true, true},
        {"Esc alone", true, false, VK_ESCAPE, false, false},
        {"left Windows key", false, true, VK_LWIN, false, true},
        {"right Windows key", true, false, VK_RWIN, false, true},
        {"Alt+F4 stays the window's", true, true, VK_F4, true, false},
        {"a letter", true, true, 'A', false, false},
        {"nothing locked", false, false, VK_TAB, true, false},
        {"PrintScreen with task switching only", false, true, VK_SNAPSHOT, false, false},
    };
    // The screen saver flag is left off, so only the keyboard flags decide each case; both key
    // down and key up must get the same answer, and none may post a key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lock(c.systemKeys, false, c.taskSwitch);
        EXPECT_EQ(LowLevelKey(c.key, c.alt), c.swallowed);
        EXPECT_EQ(LowLevelKey(c.key, c.alt, WM_KEYUP), c.swallowed);
        EXPECT_TRUE(Posted().empty());
    }
}

TEST_F(HookLibrary, CtrlEscIsHeldBack) {
    Load();
    Lock(true, false, false);
    ::keybd_event(VK_CONTROL, 0, 0, 0);
    const bool swallowed = LowLevelKey(VK_ESCAPE, false);
    ::keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(swallowed);
}

TEST_F(HookLibrary, PrintScreenGoesToTheRuntimeWindowOnce) {
    Load();
    Lock(true, false, false);
    EXPECT_TRUE(LowLevelKey(VK_SNAPSHOT, false));
    EXPECT_TRUE(LowLevelKey(VK_SNAPSHOT, false, WM_KEYUP));
    EXPECT_TRUE(LowLevelKey(VK_SNAPSHOT, true));
    EXPECT_TRUE(LowLevelKey(VK_SNAPSHOT, true, WM_SYSKEYUP));
    using Keys = std::vector<std::pair<WPARAM, LPARAM>>;
    // All four events are held back, but only the two key-downs are posted. The plain one has
    // lParam 0; the one with Alt has bit 29 set.
    EXPECT_EQ(Posted(), (Keys{{VK_SNAPSHOT, 0}, {VK_SNAPSHOT, LPARAM(1) << 29}}));
}

TEST_F(HookLibrary, ScreenSaverAndTaskListAreRefusedByTheirFlags) {
    Load();
    Lock(false, true, false);
    EXPECT_EQ(AfterMessageHook(SC_SCREENSAVE), UINT(WM_NULL));
    // The low bits of the command are ignored, so SC_SCREENSAVE | 2 is dropped as well.
    EXPECT_EQ(AfterMessageHook(SC_SCREENSAVE | 2), UINT(WM_NULL)); // the system's low bits
    EXPECT_EQ(AfterMessageHook(SC_CLOSE), UINT(WM_SYSCOMMAND));
    EXPECT_TRUE(CbtRefuses(SC_SCREENSAVE));
    EXPECT_FALSE(CbtRefuses(SC_TASKLIST));
    Lock(true, false, false);
    EXPECT_EQ(AfterMessageHook(SC_SCREENSAVE), UINT(WM_SYSCOMMAND));
    EXPECT_FALSE(CbtRefuses(SC_SCREENSAVE));
    // The task list is refused only while system keys are locked, and the screen saver only while
    // it is blocked.
    EXPECT_TRUE(CbtRefuses(SC_TASKLIST));
}

TEST_F(HookLibrary, EverythingPassesOnceTheRuntimeLetsGo) {
    Load();
    // Once the block is released nothing is held back, even though SetUp locked system keys and
    // the screen saver.
    ReleaseLockDownArea(Area());
    EXPECT_FALSE(LowLevelKey(VK_TAB, true));
    EXPECT_FALSE(LowLevelKey(VK_SNAPSHOT, false));
    EXPECT_EQ(AfterMessageHook(SC_SCREENSAVE), UINT(WM_SYSCOMMAND));
    EXPECT_FALSE(CbtRefuses(SC_TASKLIST));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(HookLibrary, CopyOutsideARuntimeFolderLocksNothing) {
    // "Tsr_Rt7x" shows that the folder name must match in full, not just by prefix.
    for (const char* folder : {"elsewhere", "Tsr_Rt7x"}) {
        SCOPED_TRACE(folder);
        Load(folder);
        EXPECT_FALSE(LowLevelKey(VK_TAB, true));
        EXPECT_FALSE(CbtRefuses(SC_TASKLIST));
        Unload();
    }
}

TEST(LockDownHotKeys, PrintScreenReachesTheMovieWhenTheKeyboardIsOn) {
    struct Sent {
        UINT message;
        WPARAM key;
        LPARAM lParam;
        bool operator==(const Sent&) const = default;
    };
    // Bits 30 and 31 of a key-up lParam mark the key as previously down and being released; bit 29
    // marks Alt.
    const LPARAM up = LPARAM(0xC0000000u), alt = LPARAM(1) << 29;
    struct Case {
        int id;
        int32_t keyboard;
        std::vector<Sent> sent;
    } cases[] = {
        {-2, 1, {{WM_KEYDOWN, VK_SNAPSHOT, 0}, {WM_KEYUP, VK_SNAPSHOT, up}}},
        {-1, 1, {{WM_KEYDOWN, VK_SNAPSHOT, alt}, {WM_KEYUP, VK_SNAPSHOT, alt | up}}},
        {2, 1, {{WM_KEYDOWN, VK_SNAPSHOT, 0}, {WM_KEYUP, VK_SNAPSHOT, up}}},
        {1, 1, {}},
        {5, 1, {}},
        {-1, 0, {}},
        {2, 0, {}},
    };
    // Ids -2 and 2 send a plain PrintScreen and -1 sends one with Alt, while 1 and 5 send nothing;
    // with keyboard interaction at 0 no id sends anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ProjectSettings settings;
        UserSwitches switches;
        switches.KeyboardInteraction = c.keyboard;
        LockDown lockDown(settings, switches);
        std::vector<Sent> sent;
        lockDown.SendKeyToMovie = [&](UINT m, WPARAM k, LPARAM l) { sent.push_back({m, k, l}); };
        lockDown.OnHotKey(WPARAM(c.id));
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(LockDownHotKeys, SystemCommandsAreRefusedOnlyForExactlyOne) {
    struct Case {
        WPARAM command;
        int32_t blockScreenSaver, lockSystemKeys;
        bool refused;
    } cases[] = {
        {SC_SCREENSAVE, 1, 0, true}, {SC_SCREENSAVE | 2, 1, 0, true}, {SC_SCREENSAVE, 2, 1, false},
        {SC_TASKLIST, 0, 1, true},   {SC_TASKLIST, 1, 2, false},      {SC_CLOSE, 1, 1, false},
    };
    // A setting refuses its command only at exactly 1, and a value of 2 leaves it allowed;
    // SC_SCREENSAVE follows blockScreenSaver, SC_TASKLIST follows lockSystemKeys, and SC_CLOSE is
    // never refused here.
    for (const auto& c : cases) {
        ProjectSettings settings;
        settings.SetBlockScreenSaver(c.blockScreenSaver);
        settings.SetLockSystemKeys(c.lockSystemKeys);
        UserSwitches switches;
        LockDown lockDown(settings, switches);
        EXPECT_EQ(lockDown.RefusesSysCommand(c.command), c.refused) << c.command;
    }
}

} // namespace
} // namespace ax
