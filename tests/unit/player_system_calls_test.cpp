// The portable decisions behind the player's redirected system calls: the
// in-memory file table, the block other programs send, path macros,
// registry specifications, the import scan and the player's menu.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "commands/path_macros.h"
#include "commands/registry_spec.h"
#include "flashhost/import_scan.h"
#include "flashhost/in_memory_files.h"
#include "menus/player_menu_edit.h"

namespace ax {
namespace {

// Reads up to count bytes from the file's current position, reports through got how many came, and
// trims the buffer to them.
std::string ReadAll(InMemoryFiles& files, size_t index, uint32_t count, uint32_t* got = nullptr) {
    std::string buffer(count, '\0');
    const uint32_t n = files.Read(index, buffer.data(), count);
    if (got) *got = n;
    return buffer.substr(0, n);
}

TEST(InMemoryFiles, FindReadSeekAndReplace) {
    InMemoryFiles files;
    // An empty table finds nothing.
    EXPECT_FALSE(files.Find("anything.txt"));
    files.Add("Data.TXT", "abc");
    // Names match without their folder part and without regard to case; the first stored file gets
    // handle -2.
    const std::optional<int32_t> handle = files.Find("C:\\Any\\Folder\\data.txt");
    ASSERT_EQ(handle, -2);
    const size_t index = *files.IndexOf(*handle);
    // Reading advances the position, so the second read, at the end, gives nothing.
    EXPECT_EQ(ReadAll(files, index, 10), "abc");
    EXPECT_EQ(ReadAll(files, index, 10), "");
    EXPECT_EQ(files.Size(index), 3u);
    EXPECT_EQ(files.Find("x/y/DATA.txt"), -2); // the folder part is ignored; the position goes back to 0
    EXPECT_EQ(ReadAll(files, index, 2), "ab");

    // Method 0 seeks from the start, 1 from the current position and 2 from the end; the new
    // position is returned, here 3 - 1 = 2.
    EXPECT_EQ(files.Seek(index, -1, 2), 2);
    EXPECT_EQ(ReadAll(files, index, 5), "c");
    EXPECT_EQ(files.Seek(index, 1, 0), 1);
    EXPECT_EQ(files.Seek(index, 1, 1), 2);
    EXPECT_EQ(files.Seek(index, 7, 9), 2); // an unknown method leaves the position
    // Before the start or past the end nothing is read, and nothing outside the content.
    EXPECT_EQ(files.Seek(index, -5, 0), -5);
    EXPECT_EQ(ReadAll(files, index, 5), "");
    EXPECT_EQ(files.Seek(index, 100, 0), 100);
    EXPECT_EQ(ReadAll(files, index, 5), "");

    // A name equal to a stored one, case aside, replaces that file with the new name and content,
    // so the count stays 2.
    files.Add("ReadReg.txt", "RegFound=nothing");
    files.Add("readreg.txt", std::string("a\0b", 3));
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(files.Name(1), "readreg.txt");
    EXPECT_EQ(files.Find("READREG.TXT"), -3);
    // Content may hold zero bytes and is read back in full.
    EXPECT_EQ(ReadAll(files, 1, 10), std::string("a\0b", 3));
}

// Handles count down from -2, one per stored file; -1, handles past the last file, zero and
// positive values belong to no stored file.
TEST(InMemoryFiles, OnlyHandlesOfStoredFilesAreOurs) {
    InMemoryFiles files;
    files.Add("a", "1");
    files.Add("b", "2");
    EXPECT_EQ(files.IndexOf(-2), 0u);
    EXPECT_EQ(files.IndexOf(-3), 1u);
    for (intptr_t handle : {intptr_t(-1), intptr_t(-4), intptr_t(-2000001), intptr_t(0), intptr_t(0x1234)})
        EXPECT_FALSE(files.IndexOf(handle)) << handle;
}

// Each part is a 4-byte little-endian length followed by text; the length need not match the text,
// which lets the test build bad blocks.
std::string Block(std::initializer_list<std::pair<uint32_t, std::string>> parts) {
    std::string out;
    for (const auto& [length, text] : parts) {
        for (int i = 0; i < 4; ++i) out += char(length >> (8 * i));
        out += text;
    }
    return out;
}

// A block holds name length, name, content length and content, and is read only when every length
// fits in the bytes left.
TEST(InMemoryFiles, CopyDataBlocksMustHoldWhatTheyAnnounce) {
    const std::string good = Block({{5, "a.txt"}, {3, "x=1"}});
    auto file = ReadCopyDataFile(good.data(), good.size());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "a.txt");
    EXPECT_EQ(file->content, "x=1");
    const std::string bad[] = {
        Block({{6, "a.txt"}, {3, "x=1"}}).substr(0, 12), // name longer than the block
        Block({{5, "a.txt"}, {4, "x=1"}}),               // content longer than the block
        Block({{5, "a.txt"}}),                           // no content length
        Block({{0xFFFFFFFF, "a"}}),                      // a length that would wrap
        "ab",
    };
    for (const std::string& block : bad) EXPECT_FALSE(ReadCopyDataFile(block.data(), block.size()));
    // A null block is refused whatever size comes with it.
    EXPECT_FALSE(ReadCopyDataFile(nullptr, 8));
    const std::string empty = Block({{0, ""}, {0, ""}});
    // Zero lengths are valid: an empty name with empty content still forms a file.
    EXPECT_TRUE(ReadCopyDataFile(empty.data(), empty.size()));
}

// Fixed folders for the macros; cdrom stays empty until set, so at first there is no drive.
struct Folders : MacroFolders {
    std::string cdrom;
    std::string ExecutablePath() override { return "C:\\Apps\\Pet\\pet.exe"; }
    std::string DocumentsFolder() override { return "C:\\Users\\me\\Documents"; }
    std::string AppDataFolder() override { return "C:\\Users\\me\\AppData"; }
    std::string RuntimeFolder() override { return "C:\\Temp\\rt1\\"; }
    std::string FirstCdromDrive() override { return cdrom; }
};

// Code units above 255 become '?'; ExpandPathMacros takes this as its text converter.
std::string ToAnsi(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 256 ? char(c) : '?';
    return out;
}

// ExpandPathMacros returns true only when it replaced a macro, and leaves the path unchanged
// otherwise.
TEST(PathMacros, ExpandFromTheirFolders) {
    Folders folders;
    struct Case {
        std::string path;
        bool player6;
        std::optional<std::string> expanded;
    } cases[] = {
        {"file:///local%/data/a.txt", false, "C:\\Apps\\Pet\\data\\a.txt"},
        {"C:\\X\\mydoc%\\b.txt", false, "C:\\Users\\me\\Documents\\b.txt"},
        {"MyAppData%Sub/c.txt", false, "C:\\Users\\me\\AppData\\Sub\\c.txt"},
        {"mysol%/so.sol", false, "C:\\Users\\me\\AppData\\Macromedia\\Flash Player\\localhost\\so.sol"},
        {"ttemp%x.swf", false, "C:\\Temp\\rt1\\x.swf"},
        {"cdrom%\\setup.exe", false, "\\setup.exe"}, // no drive: everything up to the macro goes
        {"local_25_2fa_2etxt", true, "C:\\Apps\\Pet\\a.txt"},
        {"local_25_2fa_2etxt", false, std::nullopt},
        {"local_25_zz", true, std::nullopt}, // an invalid escape leaves the text as it was
        {"readme.txt", true, std::nullopt},
    };
    // Everything before the macro is dropped, macro names match without regard to case, forward
    // slashes become backslashes, and a backslash goes between folder and rest when missing, as in
    // MyAppData%Sub; the runtime folder already ends with one, so ttemp%x.swf gets none added.
    for (const Case& c : cases) {
        std::string path = c.path;
        // With player6 set, _25, _2f and _2e stand for '%', '/' and '.', so local_25_2fa_2etxt is
        // read as local%/a.txt; without player6 the text is not decoded.
        EXPECT_EQ(ExpandPathMacros(path, folders, c.player6, ToAnsi), c.expanded.has_value()) << c.path;
        EXPECT_EQ(path, c.expanded.value_or(c.path)) << c.path;
    }
    // With a drive set, the drive takes the place of the macro.
    folders.cdrom = "d:";
    std::string path = "cdrom%/setup.exe";
    EXPECT_TRUE(ExpandPathMacros(path, folders, false, ToAnsi));
    EXPECT_EQ(path, "d:\\setup.exe");
}

// An optional type word before a colon is matched without regard to case. Of the root names,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are recognised; any other text,
// HKEY_USERS included, stays in the key path with the current user as root.
TEST(RegistrySpec, TypeRootKeyNameAndText) {
    using T = RegistryValueType;
    using R = RegistryRoot;
    struct Case {
        std::string spec;
        T type;
        R root;
        std::string key, name, text;
    } cases[] = {
        {"HKEY_CURRENT_USER\\Software\\Demo\\Score=10", T::String, R::CurrentUser, "Software\\Demo", "Score", "10"},
        {"Integer:hkey_local_machine\\Software\\Demo\\Count=5", T::Integer, R::LocalMachine, "Software\\Demo", "Count",
         "5"},
        {"INT:Software\\Demo\\Count=abc", T::Integer, R::CurrentUser, "Software\\Demo", "Count", "abc"},
        {"HKEY_USERS\\x\\y=1", T::String, R::CurrentUser, "HKEY_USERS\\x", "y", "1"},
        {"Software\\Demo\\Path=C:\\Temp", T::String, R::CurrentUser, "Software\\Demo\\Path=C:", "Temp", ""},
        {"Software\\Demo\\", T::String, R::CurrentUser, "Software\\Demo", "", ""},
        {"string:HKEY_CLASSES_ROOT\\.axe\\=x=y", T::String, R::ClassesRoot, ".axe", "", "x=y"},
        {"C:\\dir\\v", T::String, R::CurrentUser, "C:\\dir", "v", ""}, // an unknown word before ":" stays
        {"nokey", T::String, R::CurrentUser, "nokey", "", ""},
    };
    // The key ends at the last backslash, and what follows splits at its first "=" into value name
    // and text, so Path=C:\Temp puts the "=" inside the key and leaves the text empty; without a
    // backslash the whole spec is the key. An integer value's text is not checked.
    for (const Case& c : cases) {
        const RegistrySpec r = ParseRegistrySpec(c.spec);
        EXPECT_EQ(r.ValueType, c.type) << c.spec;
        EXPECT_EQ(r.RootKey, c.root) << c.spec;
        EXPECT_EQ(r.KeyPath, c.key) << c.spec;
        EXPECT_EQ(r.ValueName, c.name) << c.spec;
        EXPECT_EQ(r.ValueText, c.text) << c.spec;
    }
    // The reply joins key and value as query-style pairs.
    EXPECT_EQ(RegistryReply("key", "none"), "RegFound=key&RegValue=none");
}

// Memory of 4 KB pages, some unreadable, some that refuse writes.
class FakeMemory : public ScanMemory {
public:
    // Memory starts at this address, so an address p lies at offset p - kBase in bytes_.
    static constexpr uintptr_t kBase = 0x10000;
    // The same seed gives the same bytes and page flags, about one page in four unreadable and one
    // in eight refusing writes.
    FakeMemory(size_t pages, uint32_t seed) : bytes_(pages * 4096), readable_(pages, true), writable_(pages, true) {
        std::mt19937 random(seed);
        for (auto& b : bytes_) b = uint8_t(random());
        for (size_t i = 0; i < pages; ++i) {
            readable_[i] = random() % 4 != 0;
            writable_[i] = random() % 8 != 0;
        }
    }
    // Put ignores both flags, so the test can plant targets in pages the scan may not read or
    // write.
    void Put(uintptr_t p, uint32_t word) {
        for (int i = 0; i < 4; ++i) bytes_[p - kBase + i] = uint8_t(word >> (8 * i));
    }
    uintptr_t End() const { return kBase + bytes_.size(); }
    // Addresses outside the block count as unreadable.
    bool ReadableByte(uintptr_t p) const { return p >= kBase && p < End() && readable_[(p - kBase) / 4096]; }
    bool Readable4(uintptr_t p) override {
        for (int i = 0; i < 4; ++i)
            if (!ReadableByte(p + i)) return false;
        return true;
    }
    // Moves to the start of each next page until a readable byte is found; the run covers every
    // following readable page, ending at the first unreadable address even past limit, and a
    // default Run means nothing readable lies before limit.
    Run NextReadableRun(uintptr_t p, uintptr_t limit) override {
        while (p < limit && !ReadableByte(p)) p = (p & ~uintptr_t(4095)) + 4096;
        if (p >= limit) return {};
        Run run{p, p};
        while (ReadableByte(run.end)) run.end = (run.end & ~uintptr_t(4095)) + 4096;
        return run;
    }
    uint32_t Read(uintptr_t p) override {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(bytes_[p - kBase + i]) << (8 * i);
        return w;
    }
    const uint8_t* View(uintptr_t p) override { return bytes_.data() + (p - kBase); }
    // A word crossing a page end needs both pages writable; if either refuses, the memory stays
    // untouched.
    bool Write(uintptr_t p, uint32_t value) override {
        if (!writable_[(p - kBase) / 4096] || !writable_[(p + 3 - kBase) / 4096]) return false;
        Put(p, value);
        return true;
    }
    std::vector<uint8_t> bytes_;
    std::vector<bool> readable_, writable_;
};

// Both scans run on identical copies and must agree on the count, the positions and the bytes left
// behind, that is, on the replacements written.
TEST(ImportScan, RunsFindWhatTheWordByWordScanFinds) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed * 7919);
        // Each target pairs an address with a replacement; two targets share an address, and the
        // last replacement is itself a target address.
        const std::vector<ScanTarget> targets = {
            {0x7C801000, 0x00401000}, {0x7C802000, 0x00402000}, {0x7C801000, 0x00403000}, {0x7C803000, 0x7C801000}};
        FakeMemory a(24, seed);
        // Targets at odd places, across page ends, twice in a row, and one
        // replacement that itself equals a target address.
        for (int i = 0; i < 60; ++i)
            a.Put(FakeMemory::kBase + random() % (a.bytes_.size() - 4), targets[random() % 4].address);
        for (uintptr_t page = 1; page < 24; ++page)
            a.Put(FakeMemory::kBase + page * 4096 - 4 + page % 4, targets[page % 3].address);
        FakeMemory b = a;
        // Begin and end are random and need not be word-aligned.
        const uintptr_t begin = FakeMemory::kBase + random() % 8192;
        const uintptr_t end = a.End() - random() % 8192;
        // Every fifth seed caps the results at 7, so both scans must also stop at the same place.
        const int limit = seed % 5 == 0 ? 7 : 1000;
        const ScanResult slow = ScanWordByWord(a, begin, end, targets, limit);
        const ScanResult fast = ScanByRuns(b, begin, end, targets, limit);
        EXPECT_EQ(fast.count, slow.count) << seed;
        EXPECT_EQ(fast.positions, slow.positions) << seed;
        EXPECT_EQ(a.bytes_, b.bytes_) << seed;
    }
}

// ScanEnd returns start + size unless the image base lies strictly inside that range, in which
// case it returns the address 4 below the base: 0x10100000 - 4 = 0x100FFFFC.
TEST(ImportScan, RangeStopsBelowTheRuntimeImage) {
    EXPECT_EQ(ScanEnd(0x10000000, 1'300'000, 0x00400000), 0x10000000u + 1'300'000);
    EXPECT_EQ(ScanEnd(0x10000000, 1'300'000, 0x10100000), 0x100FFFFCu);
    EXPECT_EQ(ScanEnd(0x10000000, 1'300'000, 0x10000000), 0x10000000u + 1'300'000); // strictly inside only
}

// A menu as a list of items.
class ListMenu : public EditableMenu {
public:
    // Each entry is a separator flag, an id, a submenu flag, a caption and a check mark.
    struct Entry {
        bool separator;
        int32_t id;
        bool submenu;
        std::string text;
        bool checked;
    };
    std::vector<Entry> items;
    int Count() override { return int(items.size()); }
    std::optional<Item> ItemAt(int p) override {
        if (p < 0 || p >= Count()) return std::nullopt;
        return Item{items[p].separator, items[p].id, items[p].submenu};
    }
    void DeleteAt(int p) override { items.erase(items.begin() + p); }
    void InsertSeparatorAt(int p) override { items.insert(items.begin() + p, {true, 0, false, "", false}); }
    void AppendSeparator() override { items.push_back({true, 0, false, "", false}); }
    void Append(int32_t id, const std::string& text, bool checked) override {
        items.push_back({false, id, false, text, checked});
    }
    // Lists ids separated by blanks, with "|" for separators, to compare against the expected
    // shape.
    std::string Shape() const {
        std::string out;
        for (const Entry& e : items)
            out += (out.empty() ? "" : " ") + (e.separator ? std::string("|") : std::to_string(e.id));
        return out;
    }
};

// Three items, a separator, a submenu with id 0, a separator, two items, a separator and three
// items.
ListMenu PlayerMenu() {
    ListMenu m;
    const auto item = [&](int32_t id, bool submenu = false) { m.items.push_back({false, id, submenu, "x", false}); };
    const auto separator = [&] { m.items.push_back({true, 0, false, "", false}); };
    item(20042), item(20030), item(20046), separator(), item(0, true), separator(), item(20039), item(20043),
        separator(), item(20025), item(20040), item(20041);
    return m;
}

// Keep 0 drops every player item; keep 1 keeps them except the listed ids, where -2 takes out the
// submenu, and separators left at either end or next to each other go too. Extra lines get ids
// from 41000 up; they come before the setup item 40007 and the close item 40006, and each group is
// set off by a separator only when something precedes it.
TEST(PlayerMenu, PlayerItemsRemovedAndRuntimeItemsAppended) {
    struct Case {
        const char* name;
        int32_t keep;
        std::vector<int32_t> removed;
        std::string extraLines;
        bool closeItem, setupItem;
        std::string shape;
    } cases[] = {
        {"all removed, nothing added", 0, {}, "", false, false, ""},
        {"all removed, close alone", 0, {}, "", true, false, "40006"},
        {"kept items, then the close item",
         1,
         {},
         "",
         true,
         false,
         "20042 20030 20046 | 0 | 20039 20043 | 20025 20040 20041 | 40006"},
        {"every item around a separator removed",
         1,
         {20042, 20030, 20046, -2, 20039, 20043},
         "",
         false,
         false,
         "20025 20040 20041"},
        {"only the last group removed",
         1,
         {20025, 20040, 20041},
         "",
         true,
         true,
         "20042 20030 20046 | 0 | 20039 20043 | 40007 40006"},
        {"extra lines after kept items",
         1,
         {-2},
         "A\r\nA\n\nB",
         true,
         false,
         "20042 20030 20046 | 20039 20043 | 20025 20040 20041 | 41000 41002 41003 | 40006"},
        {"extra lines alone", 0, {}, "A", false, false, "41000"},
    };
    for (const Case& c : cases) {
        ListMenu menu = PlayerMenu();
        ProjectSettings settings;
        settings.SetKeepFlashMenuItems(c.keep);
        settings.SetRemovedFlashItemCount(int32_t(c.removed.size()));
        for (size_t i = 0; i < c.removed.size(); ++i) settings.SetRemovedFlashItems(i, c.removed[i]);
        settings.SetExtraMenuLines(c.extraLines);
        settings.SetMenuItemClose(c.closeItem);
        settings.SetMenuItemSetup(c.setupItem);
        // An empty runtime state: nothing on top, not muted, not maximized.
        BuildPlayerMenu(menu, settings, {});
        EXPECT_EQ(menu.Shape(), c.shape) << c.name;
    }
}

TEST(PlayerMenu, CaptionsAndCheckMarksFollowTheSwitches) {
    ProjectSettings settings;
    settings.SetKeepFlashMenuItems(0);
    // With keep 0 only the switched-on runtime items appear: always on top 40012, sound 40013 and
    // maximize 40009.
    settings.SetMenuItemAlwaysOnTop(1);
    settings.SetMenuItemSound(1);
    settings.SetMenuItemMaximize(1);
    settings.SetMenuTextAlwaysOnTop("On top");
    settings.SetMenuTextSound("Sound");
    settings.SetMenuTextMaximize("Maximize");
    settings.SetMenuTextRestore("Restore");
    ListMenu menu = PlayerMenu();
    RuntimeMenuState state;
    state.alwaysOnTop = true;
    state.mute = true;
    state.maximizedOrFullScreen = true;
    BuildPlayerMenu(menu, settings, state);
    ASSERT_EQ(menu.Shape(), "40012 40013 40009");
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_FALSE(menu.items[1].checked); // sound is checked while not muted
    // While the window is maximized or full screen, the maximize item shows the restore caption.
    EXPECT_EQ(menu.items[2].text, "Restore");
    // The maximize item maps to a main-window command; an id with none, such as an extra line,
    // gives 0.
    EXPECT_EQ(MainWindowCommandFor(kMenuMaximize), 144);
    EXPECT_EQ(MainWindowCommandFor(41000), 0);
}

} // namespace
} // namespace ax
