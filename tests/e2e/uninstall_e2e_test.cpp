/*
 * Tests the runtime's uninstall mode against a fake installation that SetUp builds. The
 * installation has a copied program, files and folders, an INI file, registry keys under
 * HKEY_CURRENT_USER and an uninstall list. Each test starts the copied program with /UNINSTALL,
 * answers its message boxes through AnswerBox in the order they appear, waits for exit, then
 * checks the disk and the registry. SetUp and TearDown delete the same registry keys, and the link
 * first, so no test sees another's leftovers.
 */
#include <gtest/gtest.h>

#include "base/file_system.h"
#include "runtime_harness.h"

namespace ax::e2e {
namespace {

// The r: line of the list removes this key's whole tree, including the Sub\Deep subkeys that SetUp
// creates under it.
constexpr char kProductKey[] = "Software\\AxE2EUninstall";
// The R: line names only the Remove value here, so Keep must survive.
constexpr char kKeptKey[] = "Software\\AxE2EUninstallKept";
// Holds the stored texts that replace the confirmation box's defaults in
// StoredTextsAreShownAsWritten.
constexpr char kTextsKey[] = "Software\\Halvard Softworks\\pet";

// Writes the string's bytes exactly, with no newline translation, so the list keeps its mix of
// \r\n, \n and \r line ends.
void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// RegCreateKeyExA creates every missing key along the path. The size passed counts the terminating
// null. A failed ASSERT only returns from this helper.
void SetValue(const std::string& key, const std::string& name, const std::string& value) {
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    UniqueHKey k(raw);
    ::RegSetValueExA(k.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     DWORD(value.size() + 1));
}

bool KeyExists(const std::string& key) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    ::RegCloseKey(raw);
    return true;
}

// Null buffers make the query a presence check: it succeeds if the value exists, whatever its type
// or size.
bool ValueExists(const std::string& key, const std::string& name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return false;
    UniqueHKey k(raw);
    return ::RegQueryValueExA(k.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Test cleanup: a link is removed itself, never what it leads to.
void DeleteLink(HKEY root, const std::string& key) {
    using NtDeleteKeyFunction = LONG(WINAPI*)(HANDLE);
    // The key is opened with REG_OPTION_OPEN_LINK, so the handle is to the link key itself and not
    // its target, and NtDeleteKey deletes by that handle.
    const auto ntDeleteKey = reinterpret_cast<NtDeleteKeyFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtDeleteKey")));
    HKEY raw = nullptr;
    // Returns quietly when there is no link, as in most runs.
    if (::RegOpenKeyExA(root, key.c_str(), REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
    ntDeleteKey(raw);
    ::RegCloseKey(raw);
}

// Deletes depth first, so each key's subkeys go before the key itself. A key that cannot be opened
// is skipped, and so is a subkey name too long for the 256-byte buffer.
void DeleteTree(const std::string& key) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
    DWORD count = 0;
    ::RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
    // Counts down from count - 1 to 0, so deleting subkey i never shifts the index of a subkey
    // still to be visited.
    for (DWORD i = count; i-- > 0;) {
        char name[256];
        DWORD length = sizeof name;
        if (::RegEnumKeyExA(raw, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            DeleteTree(key + "\\" + name);
    }
    ::RegCloseKey(raw);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

// Returns names in the order the find functions give them, with "." and ".." for "*". A pattern
// that matches nothing gives an empty vector. The final folder check compares this order exactly.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return names;
}

// A message box of the process: its text and the caption of one button,
// then a press on another (or the same) button.
struct Box {
    std::string text, caption, buttonText;
    bool operator==(const Box&) const = default;
};
// Lets gtest print a Box when an equality check fails.
void PrintTo(const Box& box, std::ostream* os) {
    *os << "\"" << box.text << "\" / \"" << box.caption << "\" / \"" << box.buttonText << "\"";
}
// Polls for up to 15 s, every 50 ms, for a visible dialog of the process that has message text in
// control 0xFFFF. It reads the caption and the text of readButton, posts pressButton, then waits
// up to 5 s for the box to close. If the process exits or time runs out, it returns an empty Box,
// which fails any comparison against expected texts.
Box AnswerBox(RunningRuntime& run, int readButton, int pressButton) {
    for (DWORD waited = 0; waited <= 15000; waited += 50) {
        for (HWND box : WindowsOf(run.ProcessId(), "#32770")) {
            char text[2048] = {}, caption[256] = {}, button[256] = {};
            // Skips hidden dialogs and dialogs whose message text is empty.
            if (!::IsWindowVisible(box) || ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text) == 0) continue;
            ::GetWindowTextA(box, caption, sizeof caption);
            ::GetDlgItemTextA(box, readButton, button, sizeof button);
            ::PostMessageA(box, WM_COMMAND, WPARAM(pressButton), 0);
            // Gone before the next box is looked for.
            for (DWORD gone = 0; gone < 5000 && ::IsWindow(box); gone += 20) ::Sleep(20);
            return {text, caption, button};
        }
        // WaitForExit(0) returns STILL_ACTIVE while the process runs; any other value means no box
        // will come.
        if (run.WaitForExit(0) != STILL_ACTIVE) break;
        ::Sleep(50);
    }
    return {};
}

// Checks every 100 ms; with 15000 ms that is up to 151 checks before it gives up.
bool GoneWithin(const std::string& path, DWORD timeoutMs) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 100) {
        if (!PathExists(path)) return true;
        ::Sleep(100);
    }
    return false;
}

// An installation as an installer would leave it: the program in a folder
// whose name needs quoting and holds a percent sign, its files and folders,
// an INI file and registry keys, and the uninstall list naming them.
class UninstallTest : public testing::Test {
protected:
    // The link goes before DeleteTree, because DeleteTree opens keys normally and would follow the
    // link into its target.
    void SetUp() override {
        DeleteLink(HKEY_CURRENT_USER, std::string(kProductKey) + "\\Link");
        DeleteTree(kProductKey);
        DeleteTree(kKeptKey);
        DeleteTree(kTextsKey);
        app = bare.Folder() + "\\My 100% Pet";
        ::CreateDirectoryA(app.c_str(), nullptr);
        // A copy, so the uninstall can delete this program while the packed original is left
        // alone.
        exe = app + "\\pet.exe";
        ASSERT_TRUE(::CopyFileA(bare.Path().c_str(), exe.c_str(), FALSE));
        ::CreateDirectoryA((app + "\\data").c_str(), nullptr);
        ::CreateDirectoryA((app + "\\data\\sub").c_str(), nullptr);
        WriteText(app + "\\data\\sub\\b.txt", "b");
        WriteText(app + "\\data\\a.txt", "a");
        // Not named by the list, so it must survive.
        WriteText(app + "\\user.txt", "the user's own file, not in the list");
        // The I: line empties Sound and leaves Size as it was.
        WriteText(app + "\\pet.ini", "[Options]\r\nSound=1\r\nSize=2\r\n");
        SetValue(std::string(kProductKey) + "\\Sub\\Deep", "x", "1");
        SetValue(kProductKey, "y", "2");
        SetValue(kKeptKey, "Remove", "1");
        SetValue(kKeptKey, "Keep", "1");
        // The list lies outside the program folder. Its prefixes are in upper and lower case, and
        // its lines end in \r\n, \n or \r. never-installed.txt and missing.ini name nothing that
        // exists, and the confirmed test expects no report for them. The last line names
        // HKEY_CURRENT_USER with no key.
        list = bare.Folder() + "\\uninstall.lst";
        // Folders first: lines run from the last to the first.
        WriteText(list, "D:" + app +
                            "\\data\r\n"
                            "d:" +
                            app +
                            "\\data\\sub\n"
                            "F:" +
                            app +
                            "\\data\\sub\\b.txt\r"
                            "F:" +
                            app +
                            "\\data\\a.txt\r\n"
                            "F:" +
                            app +
                            "\\never-installed.txt\r\n"
                            "I:" +
                            app +
                            "\\pet.ini|Options|Sound\r\n"
                            "I:" +
                            app +
                            "\\missing.ini|Options|Sound\r\n"
                            "r:hkey_current_user/Software/AxE2EUninstall\r\n"
                            "R:HKEY_CURRENT_USER/Software/AxE2EUninstallKept|Remove\r\n"
                            "R:HKEY_CURRENT_USER/\r\n");
    }
    // Same order as SetUp: the link first, then the trees.
    void TearDown() override {
        DeleteLink(HKEY_CURRENT_USER, std::string(kProductKey) + "\\Link");
        DeleteTree(kProductKey);
        DeleteTree(kKeptKey);
        DeleteTree(kTextsKey);
    }

    PackedRuntime bare = PackedRuntime::Bare();
    std::string app, exe, list;
};

// Two boxes, confirmation then completion, then exit code 0.
TEST_F(UninstallTest, ConfirmedRemovesWhatTheListNamesThenTheProgramItself) {
    RunningRuntime run(exe, "/UNINSTALL \"" + list + "\"");
    // Nothing stored: the defaults, "%2" and all.
    EXPECT_EQ(AnswerBox(run, IDYES, IDYES),
              (Box{"Are you sure you want to remove %2 from your machine?", "Uninstall Confirmation", "&Yes"}));
    EXPECT_EQ(AnswerBox(run, IDOK, IDOK), (Box{"Uninstall completed successfully", "Uninstall Complete", "&OK"}));
    EXPECT_EQ(run.WaitForExit(), 0u);

    // data is gone although its D: line comes first, because lines run in reverse and the files
    // inside it go first.
    EXPECT_FALSE(PathExists(app + "\\data"));
    EXPECT_TRUE(FileExists(app + "\\user.txt"));
    const std::vector<uint8_t> ini = ReadWholeFile(app + "\\pet.ini");
    // The INI value is written empty rather than removed, and the other lines are untouched.
    EXPECT_EQ(std::string(ini.begin(), ini.end()), "[Options]\r\nSound=\r\nSize=2\r\n");
    // An I: line for a missing INI file does not create it.
    EXPECT_FALSE(PathExists(app + "\\missing.ini"));
    EXPECT_FALSE(KeyExists(kProductKey));
    EXPECT_FALSE(ValueExists(kKeptKey, "Remove"));
    EXPECT_TRUE(ValueExists(kKeptKey, "Keep"));
    EXPECT_TRUE(KeyExists("Software")); // the root's line names no key

    // The hidden batch file deletes the program once it has ended, then itself.
    EXPECT_TRUE(GoneWithin(exe, 15000));
    // Waits up to 15 s for the batch file to delete itself, before the folder listing is compared.
    for (DWORD waited = 0; waited < 15000 && !FilesIn(app, "*.bat").empty(); waited += 100) ::Sleep(100);
    // The folder itself stays, holding only the files no line removed.
    EXPECT_EQ(FilesIn(app, "*"), (std::vector<std::string>{".", "..", "pet.ini", "user.txt"}));
}

// A lowercase /uninstall is accepted too. The stored texts are shown with %2 left as written.
TEST_F(UninstallTest, StoredTextsAreShownAsWritten) {
    SetValue(kTextsKey, "lblUninstallConfirmationInfo", "Remove %2 now?");
    SetValue(kTextsKey, "lblUninstallConfirmationTitle", "Pet");
    SetValue(kTextsKey, "lblUninstallConfirmationNo", "&Keep it");
    RunningRuntime run(exe, "/uninstall \"" + list + "\"");
    // Reads and presses No, so the uninstall stops after the confirmation.
    EXPECT_EQ(AnswerBox(run, IDNO, IDNO), (Box{"Remove %2 now?", "Pet", "&Keep it"}));
    EXPECT_EQ(run.WaitForExit(), 0u);

    // No: nothing removed and no batch file left.
    EXPECT_TRUE(FileExists(app + "\\data\\sub\\b.txt"));
    EXPECT_TRUE(KeyExists(std::string(kProductKey) + "\\Sub\\Deep"));
    EXPECT_TRUE(ValueExists(kKeptKey, "Remove"));
    EXPECT_TRUE(FilesIn(app, "*.bat").empty());
    EXPECT_TRUE(FileExists(exe));
}

// With /deleteexe and its arguments there is only the confirmation: nothing is removed, no batch
// file is written and the program stays.
TEST_F(UninstallTest, DeleteExeOnlyAsksAndEnds) {
    RunningRuntime run(exe, "/UNINSTALL /deleteexe x 0 0");
    EXPECT_EQ(AnswerBox(run, IDYES, IDYES).caption, "Uninstall Confirmation");
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_TRUE(FileExists(app + "\\data\\a.txt"));
    EXPECT_TRUE(FilesIn(app, "*.bat").empty());
    EXPECT_TRUE(FileExists(exe));
}

// A report box comes between the confirmation and the completion box, and the completion box still
// says the uninstall succeeded.
TEST_F(UninstallTest, AnEntryThatCannotBeRemovedIsReportedAndTheRestGoOn) {
    // Held open without leave to delete: the file cannot go.
    UniqueFile held(
        ::CreateFileA((app + "\\data\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    RunningRuntime run(exe, "/UNINSTALL \"" + list + "\"");
    AnswerBox(run, IDYES, IDYES);
    const Box report = AnswerBox(run, IDOK, IDOK);
    // The failed entry is quoted as its list line, prefix included.
    EXPECT_EQ(report.text, "These items could not be removed:\r\nF:" + app + "\\data\\a.txt");
    EXPECT_EQ(AnswerBox(run, IDOK, IDOK).text, "Uninstall completed successfully");
    EXPECT_EQ(run.WaitForExit(), 0u);
    // The entries after the failed one were still processed.
    EXPECT_FALSE(PathExists(app + "\\data\\sub"));
    EXPECT_TRUE(FileExists(app + "\\data\\a.txt"));
    EXPECT_FALSE(KeyExists(kProductKey));
    // Once the handle is released, the batch file can still delete the program.
    held.reset();
    EXPECT_TRUE(GoneWithin(exe, 15000));
}

TEST_F(UninstallTest, ARegistryLinkBelowANamedKeyIsNotFollowed) {
    // HKEY_CURRENT_USER\...\Link leads to a key elsewhere that the list does not name.
    constexpr char kTarget[] = "Software\\AxE2EUninstallLinkTarget";
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kTarget) + "\\Child").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(raw);
    // REG_OPTION_CREATE_LINK makes Link a symbolic link. The value written next holds the target
    // in the registry's native path form, without a terminating null.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kProductKey) + "\\Link").c_str(), 0, nullptr,
                                REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    const std::wstring target = L"\\Registry\\Machine\\Software\\AxE2EUninstallLinkTarget";
    ::RegSetValueExW(raw, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                     DWORD(target.size() * sizeof(wchar_t)));
    ::RegCloseKey(raw);
    // Shows the link works before the uninstall runs.
    ASSERT_EQ(
        ::RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProductKey) + "\\Link\\Child").c_str(), 0, KEY_READ, &raw),
        ERROR_SUCCESS); // the link leads there
    ::RegCloseKey(raw);

    RunningRuntime run(exe, "/UNINSTALL \"" + list + "\"");
    AnswerBox(run, IDYES, IDYES);
    // The r: line is reported because the link under it is left in place, yet the rest of the
    // key's tree is removed.
    EXPECT_EQ(AnswerBox(run, IDOK, IDOK).text,
              "These items could not be removed:\r\nr:hkey_current_user/Software/AxE2EUninstall");
    AnswerBox(run, IDOK, IDOK);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(KeyExists(std::string(kProductKey) + "\\Sub"));
    // The target's child still exists, so the removal did not go through the link. The target keys
    // are cleaned up here, and the link in TearDown.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kTarget) + "\\Child").c_str(), 0, KEY_READ, &raw),
              ERROR_SUCCESS);
    ::RegCloseKey(raw);
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kTarget) + "\\Child").c_str());
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTarget);
}

// An unreadable list is reported in a message box that names the file, after confirmation. Nothing
// is scheduled for deletion, so the program stays and no batch file is written.
TEST_F(UninstallTest, AListThatCannotBeReadIsReported) {
    RunningRuntime run(exe, "/UNINSTALL \"" + bare.Folder() + "\\no-such.lst\"");
    AnswerBox(run, IDYES, IDYES);
    EXPECT_NE(run.DismissMessageBox().find("no-such.lst"), std::string::npos);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_TRUE(FileExists(exe));
    EXPECT_TRUE(FilesIn(app, "*.bat").empty());
}

} // namespace
} // namespace ax::e2e
