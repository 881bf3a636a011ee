// The runtime's replacements of the player's system calls on a really loaded
// Flash.ocx: its imports, the scan over it, the file calls answered from
// memory, the registry commands and the GDI scan.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>
#include <shlwapi.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "commands/registry_commands.h"
#include "flashhost/file_redirection.h"
#include "flashhost/import_patching.h"
#include "flashhost/memory_file_store.h"
#include "flashhost/player_redirections.h"
#include "flashhost/player_system_calls.h"
#include "flashhost/real_functions.h"
#include "window/gdi_interception.h"

namespace ax {
namespace {

// Loaded once per process and shared by every test; it is never freed. It is null if loading
// fails, which each user asserts.
HMODULE LoadedPlayer() {
    static HMODULE module = ::LoadLibraryA(AX_FLASH_OCX);
    return module;
}

// Function name -> offset of its import address table word.
std::map<std::string, uintptr_t> ImportWords(HMODULE module) {
    // Walks the import directory of a 32-bit image, one descriptor at a time until a zero Name.
    // For each descriptor the name list (OriginalFirstThunk) runs in step with the address table
    // (FirstThunk). Entry i lies 4 bytes per thunk from the start of the table. If a name is
    // imported from two DLLs, the later entry overwrites the earlier.
    std::map<std::string, uintptr_t> words;
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
        for (uintptr_t i = 0; names[i].u1.AddressOfData; ++i) {
            // Imports by ordinal carry no name, so they are skipped.
            if (names[i].u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            words[reinterpret_cast<const char*>(byName->Name)] = d->FirstThunk + i * 4;
        }
    }
    return words;
}

const char* const kScannedImports[] = {"waveOutWrite",       "HlinkSimpleNavigateToMoniker",
                                       "TrackPopupMenu",     "SetCursor",
                                       "CreateFileA",        "ReadFile",
                                       "CloseHandle",        "GetFileSize",
                                       "GetModuleFileNameA", "CreateFileMappingA",
                                       "FindFirstFileA",     "CreateURLMoniker",
                                       "GetKeyState"};

// Every scanned name must be imported by name, and its whole 4-byte address word must end below
// 1'300'000, the upper bound the scans use. The four GDI names are only required to be imported.
TEST(PlayerModule, ImportsEveryScannedFunctionWithinTheScannedRange) {
    ASSERT_TRUE(LoadedPlayer());
    const std::map<std::string, uintptr_t> words = ImportWords(LoadedPlayer());
    for (const char* name : kScannedImports) {
        auto it = words.find(name);
        ASSERT_NE(it, words.end()) << name << " is not imported";
        EXPECT_LT(it->second + 4, 1'300'000u) << name << " lies beyond the scanned range";
    }
    for (const char* name : {"ExtTextOutW", "LineTo", "GetDeviceCaps", "CreateDIBSection"})
        EXPECT_TRUE(words.count(name)) << name << " is not imported";
}

TEST(PlayerModule, ScanByRunsEqualsTheWordByWordScan) {
    ASSERT_TRUE(LoadedPlayer());
    std::vector<ScanTarget> targets;
    // The targets are the system's own addresses for the scanned names, which are what the
    // module's address words hold after loading. A name that a DLL does not export gives null and
    // is left out.
    for (const char* dll : {"kernel32.dll", "user32.dll", "urlmon.dll", "winmm.dll", "gdi32.dll"}) {
        HMODULE module = ::LoadLibraryA(dll);
        for (const char* name : kScannedImports)
            if (FARPROC f = ::GetProcAddress(module, name))
                targets.push_back({uint32_t(reinterpret_cast<uintptr_t>(f)), 1});
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(LoadedPlayer());
    ProcessMemory memory(true);
    const ScanResult slow = ScanWordByWord(memory, base, base + 1'300'000, targets, 1000);
    const ScanResult fast = ScanByRuns(memory, base, base + 1'300'000, targets, 1000);
    // The fast scan must report exactly the positions of the slow one, and there must be at least
    // 12 of them.
    EXPECT_GE(slow.count, 12);
    EXPECT_EQ(fast.positions, slow.positions);
}

class MemoryFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The real functions, as the player scan fills them.
        ASSERT_TRUE(LoadedPlayer());
        // Every scanned import of the module but the sound's, which comes with the player's sound.
        EXPECT_GE(PatchPlayerModule(), 12);
        ASSERT_TRUE(Real().CreateFileA && Real().ReadFile);
    }
};

TEST_F(MemoryFiles, OpenReadSizeAndCloseFromMemory) {
    // Stored as "Data.TXT" yet found below through "C:\\Any\\Folder\\data.txt" and "x\\DATA.txt":
    // lookups go by the file name, whatever its folder and case.
    AddMemoryFile("Data.TXT", "abc");
    HANDLE h = RedirectedCreateFileA("C:\\Any\\Folder\\data.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Memory handles are -2 or lower, so none of them equals INVALID_HANDLE_VALUE (-1).
    ASSERT_LE(intptr_t(h), -2);
    char buffer[10];
    DWORD read = 99;
    EXPECT_TRUE(RedirectedReadFile(h, buffer, 10, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "abc");
    // A read at the end succeeds with 0 bytes, as a read at the end of a system file does.
    EXPECT_TRUE(RedirectedReadFile(h, buffer, 10, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(RedirectedGetFileSize(h, nullptr), 3u);
    // Seeking -1 from the end of the 3-byte file gives position 2, so the next read gets 1 byte
    // even though 5 were asked for.
    EXPECT_EQ(RedirectedSetFilePointer(h, -1, nullptr, FILE_END), 2u);
    EXPECT_TRUE(RedirectedReadFile(h, buffer, 5, &read, nullptr));
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(RedirectedGetFileAttributesA("data.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    WIN32_FIND_DATAA found{};
    // The find call returns the same handle value h and fills in the size of the stored file.
    EXPECT_EQ(RedirectedFindFirstFileA("x\\DATA.txt", &found), h);
    EXPECT_EQ(found.nFileSizeLow, 3u);
    EXPECT_TRUE(RedirectedCloseHandle(h));

    // Writing goes to the system, as do names stored nowhere.
    EXPECT_EQ(RedirectedCreateFileA("Z:\\no\\such\\data.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A read-only name stored nowhere goes to the system, whose failure and last-error code come
    // back unchanged.
    EXPECT_EQ(RedirectedCreateFileA("C:\\no-such-file.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A handle in our range that names no file is the system's to refuse.
    EXPECT_FALSE(RedirectedReadFile(reinterpret_cast<HANDLE>(intptr_t(-90000)), buffer, 1, &read, nullptr));
}

TEST_F(MemoryFiles, ThePlayerSeesItsHostAsAMovieInTheCurrentFolder) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    ::SetCurrentDirectoryA(folder);
    char current[MAX_PATH];
    // The expected path is built from GetCurrentDirectoryA rather than from the temp path, because
    // the temp path ends in a backslash.
    const std::string expected = std::string(current, ::GetCurrentDirectoryA(MAX_PATH, current)) + "\\dozudiri.swf";
    char buffer[MAX_PATH] = {};
    EXPECT_EQ(RedirectedGetModuleFileNameA(nullptr, buffer, MAX_PATH), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    // With a 10-character buffer, 9 characters are copied and 9 returned, leaving room for the
    // terminating zero.
    EXPECT_EQ(RedirectedGetModuleFileNameA(nullptr, buffer, 10), 9u);
    EXPECT_EQ(std::string(buffer), expected.substr(0, 9));
}

// What the player calls once the scans replaced its import words.
template <typename F> F ThroughPlayerImports(const char* name) {
    // Reads the module's address word at run time, which is the function the player would call
    // now. at() throws if the name is not imported.
    const uintptr_t offset = ImportWords(LoadedPlayer()).at(name);
    return *reinterpret_cast<F*>(reinterpret_cast<uintptr_t>(LoadedPlayer()) + offset);
}

// A thread timer with no window. It kills itself so it fires only once, and EndMenu ends the modal
// loop of TrackPopupMenu.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::EndMenu();
}

class Redirected : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadedPlayer());
        // A message-only window serves as the main window, so the command forwarded to it stays in
        // the queue to be peeked.
        mainWindow = ::CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        settings.SetKeepFlashMenuItems(0);
        settings.SetMenuItemClose(1);
        settings.SetMenuTextClose("Close");
        // Only 'A' reads as held, and the cursor callback follows ownCursor. The object lives for
        // the whole suite and is deleted in TearDownTestSuite.
        calls =
            new PlayerSystemCalls({mainWindow, settings, [](int key) { return key == 'A'; }, [] { return ownCursor; },
                                   [] { return RuntimeMenuState{}; }, [](const std::string&) {}});
        calls->Patch();
    }
    static void TearDownTestSuite() {
        delete calls;
        ::DestroyWindow(mainWindow);
    }
    static inline HWND mainWindow = nullptr;
    static inline ProjectSettings settings;
    static inline PlayerSystemCalls* calls = nullptr;
    static inline bool ownCursor = false;
};

TEST_F(Redirected, KeysTheMainWindowHoldsReadAsDown) {
    const auto getKeyState = ThroughPlayerImports<decltype(&::GetKeyState)>("GetKeyState");
    // The word no longer holds the system's GetKeyState, which shows that Patch replaced it.
    EXPECT_NE(getKeyState, &::GetKeyState);
    EXPECT_EQ(getKeyState('A') & 0x8000, 0x8000);
    EXPECT_EQ(getKeyState('B') & 0x8000, 0);
}

TEST_F(Redirected, SilencedSoundReachesTheDeviceAsZeros) {
    const auto write = ThroughPlayerImports<decltype(&::waveOutWrite)>("waveOutWrite");
    std::vector<char> samples(64, 0x55);
    WAVEHDR header{};
    header.lpData = samples.data();
    header.dwBufferLength = DWORD(samples.size());
    // No device is open: the system refuses the buffer after the runtime saw it.
    Redirections().MovieSilenced = true;
    // With the flag set, the buffer is already zeroed when the system refuses it for the null
    // device. With the flag cleared, the samples pass through untouched.
    write(nullptr, &header, sizeof header);
    EXPECT_EQ(samples, std::vector<char>(64, 0));
    Redirections().MovieSilenced = false;
    std::fill(samples.begin(), samples.end(), 0x55);
    write(nullptr, &header, sizeof header);
    EXPECT_EQ(samples, std::vector<char>(64, 0x55));
}

TEST_F(Redirected, TheRuntimesCursorStays) {
    const auto setCursor = ThroughPlayerImports<decltype(&::SetCursor)>("SetCursor");
    HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    // With ownCursor still false, this call reaches the system and sets the arrow.
    setCursor(arrow);
    ownCursor = true;
    // With ownCursor true, the player's call returns null and the arrow stays.
    EXPECT_EQ(setCursor(::LoadCursorA(nullptr, IDC_HAND)), nullptr);
    EXPECT_EQ(::GetCursor(), arrow);
    ownCursor = false;
}

TEST_F(Redirected, LinksReachTheSystemWithTheirMacrosExpanded) {
    const auto createMoniker = ThroughPlayerImports<decltype(&::CreateURLMoniker)>("CreateURLMoniker");
    IMoniker* moniker = nullptr;
    ASSERT_EQ(createMoniker(nullptr, L"local%/pages/a.htm", &moniker), S_OK);
    LPOLESTR name = nullptr;
    ASSERT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
    wchar_t exe[MAX_PATH];
    std::wstring folder(exe, ::GetModuleFileNameW(nullptr, exe, MAX_PATH));
    folder.erase(folder.find_last_of(L'\\'));
    const std::wstring shown(name);
    // The first three characters of the folder (drive, colon, backslash) are left out of the
    // search. The rest must appear in the name, with the link's forward slashes shown as
    // backslashes.
    EXPECT_NE(shown.find(folder.substr(3)), std::wstring::npos) << std::string(shown.begin(), shown.end());
    EXPECT_NE(shown.find(L"\\pages\\a.htm"), std::wstring::npos) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(shown.find(L"local%"), std::wstring::npos);
    ::CoTaskMemFree(name);
    moniker->Release();
}

TEST_F(Redirected, ThePlayersMenuBecomesTheRuntimes) {
    const auto track = ThroughPlayerImports<decltype(&::TrackPopupMenu)>("TrackPopupMenu");
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, 20042, "Zoom In");
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, 20039, "Play");
    HWND owner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const LONG_PTR ownProc = ::GetWindowLongPtrA(owner, GWLP_WNDPROC);
    // The menu is shown modally: a timer closes it again.
    ::SetTimer(nullptr, 0, 300, &CloseMenu);
    track(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
    // With KeepFlashMenuItems at 0 and MenuItemClose at 1, the player's three entries give way to
    // the runtime's single "Close" item.
    ASSERT_EQ(::GetMenuItemCount(menu), 1);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 40006u);
    char text[32] = {};
    ::GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Close");

    // The owner passes the runtime's items on to the main window.
    EXPECT_NE(::GetWindowLongPtrA(owner, GWLP_WNDPROC), ownProc);
    ::SendMessageA(owner, WM_COMMAND, 40006, 0);
    MSG message{};
    ASSERT_TRUE(::PeekMessageA(&message, mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.wParam, 141u);
    ::DestroyWindow(owner);
    ::DestroyMenu(menu);
}

TEST(RegistryCommands, WriteAndReadBack) {
    // A random subkey keeps runs apart; the test deletes it at the end.
    const std::string key = "Software\\AXEngineTests\\" + std::to_string(std::random_device{}());
    WriteRegistryValue("HKEY_CURRENT_USER\\" + key + "\\Score=10", true);
    // A type prefix is matched in any case. "0x10" is stored as the DWORD 16, as read back and
    // checked through SHGetValueA below.
    WriteRegistryValue("Integer:" + key + "\\Count=0x10", false);
    WriteRegistryValue("INT:" + key + "\\Bad=abc", true);
    EXPECT_EQ(ReadRegistryValue(key + "\\Score=none"), "RegFound=value&RegValue=10");
    EXPECT_EQ(ReadRegistryValue("int:" + key + "\\Count"), "RegFound=value&RegValue=16");
    // "abc" is no integer, so the value was never written: the key is found and the given default
    // "none" is returned.
    EXPECT_EQ(ReadRegistryValue(key + "\\Bad=none"), "RegFound=key&RegValue=none");
    // Reading the text value Score as an integer finds the value but gives an empty result.
    EXPECT_EQ(ReadRegistryValue("INT:" + key + "\\Score"), "RegFound=value&RegValue=");
    // A missing subkey gives RegFound=nothing and the default.
    EXPECT_EQ(ReadRegistryValue(key + "\\Missing\\v=none"), "RegFound=nothing&RegValue=none");
    DWORD type = 0, count = 0, size = sizeof count;
    EXPECT_EQ(::SHGetValueA(HKEY_CURRENT_USER, key.c_str(), "Count", &type, &count, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    ::SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

TEST_F(Redirected, ThePlayerIsToldOfA32BitDisplay) {
    // With display mode 0 the depth is reported as 32. A later mode of -3 gives 16, and -1 takes
    // its depth from CustomMode.
    EXPECT_TRUE(calls->GdiPatched);
    const auto getDeviceCaps = ThroughPlayerImports<decltype(&::GetDeviceCaps)>("GetDeviceCaps");
    HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 32);
    // The mode is read at each query: a mode set later counts.
    settings.SetFullScreenDisplayMode(-3); // a 16-bit full-screen mode
    EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 16);
    DisplayMode custom{800, 600, 24};
    GdiState().CustomMode = &custom;
    settings.SetFullScreenDisplayMode(-1); // the custom mode, with its depth
    EXPECT_EQ(getDeviceCaps(screen, BITSPIXEL), 24);
    // CustomMode points to a local, so it is cleared before the local goes out of scope. Other
    // capabilities such as HORZRES pass through to the system.
    GdiState().CustomMode = nullptr;
    settings.SetFullScreenDisplayMode(0);
    EXPECT_EQ(getDeviceCaps(screen, HORZRES), ::GetDeviceCaps(screen, HORZRES));
    ::ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace ax
