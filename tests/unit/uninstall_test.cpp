/*
 * Checks how an uninstall list is read and carried out. Lines are split on any line ending and run
 * from last to first. A leading letter picks a file, folder, registry or INI action, and registry
 * root names are mapped to their handle values. Malformed lines are refused rather than guessed
 * at. The file also checks the texts section taken from the executable's name and the
 * self-deleting batch text. The Entry and Registry helpers build the expected entries that
 * whole-entry comparisons need.
 */
#include <gtest/gtest.h>

#include "uninstall/uninstall_list.h"

namespace ax {
namespace {

// This is the Windows predefined handle value for HKEY_CURRENT_USER, which the parser is expected
// to produce for that root name.
constexpr uint32_t kCurrentUser = 0x80000001u;

// The expected entry keeps the original line, letter prefix included, because parsed entries carry
// it.
UninstallEntry Entry(UninstallAction action, std::string path, std::string line) {
    UninstallEntry e;
    e.action = action;
    e.path = std::move(path);
    e.line = std::move(line);
    return e;
}

// An empty value name stands for the whole key. The line is left empty here, and the registry test
// copies it in before comparing.
UninstallEntry Registry(uint32_t root, std::string path, std::string value = "") {
    UninstallEntry e;
    e.action = UninstallAction::DeleteRegistry;
    e.path = std::move(path);
    e.rootKey = root;
    e.valueName = std::move(value);
    return e;
}

// CR, LF and CRLF all end a line. The unknown letter X and the blank lines are dropped, and
// lowercase f acts like F.
TEST(UninstallList, RunsFromTheLastLineToTheFirstWhateverTheLineEnds) {
    // The folder's file goes before the folder, which an earlier line names.
    const std::string list = "D:C:\\Game\r\nF:C:\\Game\\pet.exe\nf:C:\\Game\\readme.txt\rX:ignored\r\n\r\n";
    EXPECT_EQ(ParseUninstallList(list),
              (std::vector<UninstallEntry>{
                  Entry(UninstallAction::DeleteFile, "C:\\Game\\readme.txt", "f:C:\\Game\\readme.txt"),
                  Entry(UninstallAction::DeleteFile, "C:\\Game\\pet.exe", "F:C:\\Game\\pet.exe"),
                  Entry(UninstallAction::RemoveEmptyFolder, "C:\\Game", "D:C:\\Game"),
              }));
    EXPECT_TRUE(ParseUninstallList("").empty());
    EXPECT_EQ(ParseUninstallList("d:C:\\A").size(), 1u); // last line without an ending
}

// Root names match case-insensitively and slashes become backslashes. Text after the first bar is
// the value name, and any later bars stay in it; a trailing slash is kept. A leading bar, an
// unsupported or abbreviated root, a missing slash or an empty path part are all refused.
TEST(UninstallList, RegistryEntries) {
    struct Case {
        const char* line;
        bool carriedOut;
        UninstallEntry entry;
    } cases[] = {
        {"R:HKEY_CURRENT_USER/Software/Pet", true, Registry(kCurrentUser, "Software\\Pet")},
        {"r:hkey_current_user/Software/Pet|Volume", true, Registry(kCurrentUser, "Software\\Pet", "Volume")},
        {"R:HKEY_LOCAL_MACHINE/Software/Pet|a|b", true, Registry(0x80000002u, "Software\\Pet", "a|b")},
        {"R:HKEY_CLASSES_ROOT/.pet", true, Registry(0x80000000u, ".pet")},
        {"R:HKEY_USERS/x", true, Registry(0x80000003u, "x")},
        {"R:HKEY_CURRENT_CONFIG/x", true, Registry(0x80000005u, "x")},
        {"R:HKEY_DYN_DATA/x", true, Registry(0x80000006u, "x")},
        {"R:HKEY_CURRENT_USER/Software/Pet/", true, Registry(kCurrentUser, "Software\\Pet\\")},
        // A value directly under the root names only that value.
        {"R:HKEY_CURRENT_USER/|Volume", true, Registry(kCurrentUser, "", "Volume")},
        {"R:|HKEY_CURRENT_USER/Software", false, {}},
        {"R:HKEY_PERFORMANCE_DATA/x", false, {}},
        {"R:HKCU/Software", false, {}},
        {"R:HKEY_CURRENT_USER", false, {}},
        // Whole keys: never the root itself nor a path with an empty part.
        {"R:HKEY_CURRENT_USER/", false, {}},
        {"R:HKEY_CURRENT_USER//", false, {}},
        {"R:HKEY_CURRENT_USER//Software", false, {}},
        {"R:HKEY_CURRENT_USER/Software//Pet", false, {}},
    };
    for (const auto& c : cases) {
        UninstallEntry e;
        // ASSERT_EQ ends the whole test at the first wrong verdict, since comparing the fields of
        // an unparsed entry would only add noise.
        ASSERT_EQ(ParseUninstallLine(c.line, e), c.carriedOut) << c.line;
        if (!c.carriedOut) continue;
        UninstallEntry expected = c.entry;
        expected.line = c.line;
        EXPECT_EQ(e, expected) << c.line;
    }
}

// "Software/" (9) plus 245 letters plus "/" makes 255 characters, which is accepted. Adding
// "child" makes 260, which is refused outright instead of being truncated.
TEST(UninstallList, AKeyPathTooLongToNameIsLeftAlone) {
    // Cut short, the path would name the parent key.
    const std::string parent = "Software/" + std::string(245, 'p') + "/";
    UninstallEntry e;
    EXPECT_TRUE(ParseUninstallLine("R:HKEY_CURRENT_USER/" + parent.substr(0, 255), e));
    EXPECT_FALSE(ParseUninstallLine("R:HKEY_CURRENT_USER/" + parent + "child", e));
}

// The fields are path|section|key. The key may be empty and keeps any further bars, but an empty
// path or section, or a missing key separator, is refused. So are F: and D: without a path, and a
// bare letter.
TEST(UninstallList, IniAndFileEntries) {
    struct Case {
        const char* line;
        bool carriedOut;
        const char *path = "", *section = "", *key = "";
    } cases[] = {
        {"I:C:\\Win\\pet.ini|Options|Sound", true, "C:\\Win\\pet.ini", "Options", "Sound"},
        {"i:C:\\pet.ini|Options|", true, "C:\\pet.ini", "Options", ""},
        {"I:C:\\pet.ini|Options|a|b", true, "C:\\pet.ini", "Options", "a|b"},
        {"I:|Options|Sound", false, "", "", ""},
        {"I:C:\\pet.ini||Sound", false, "", "", ""},
        {"I:C:\\pet.ini|Options", false, "", "", ""},
        {"F:", false, "", "", ""},
        {"D:", false, "", "", ""},
        {"F", false, "", "", ""},
    };
    for (const auto& c : cases) {
        UninstallEntry e;
        ASSERT_EQ(ParseUninstallLine(c.line, e), c.carriedOut) << c.line;
        if (!c.carriedOut) continue;
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.section, c.section);
        EXPECT_EQ(e.key, c.key);
    }
    UninstallEntry e;
    // The 15-character string holds a NUL after "a.txt", and the line is refused rather than cut
    // at that NUL.
    EXPECT_FALSE(ParseUninstallLine(std::string("F:C:\\a.txt\0.exe", 15), e));
}

// The section is the name up to the first ".exe" in any case, and it is empty when there is none.
TEST(UninstallTexts, SectionIsTheNameUpToTheFirstExe) {
    EXPECT_EQ(UninstallTextsSection("pet.exe"), "pet");
    EXPECT_EQ(UninstallTextsSection("My.EXE.tool.exe"), "My");
    EXPECT_EQ(UninstallTextsSection("pet.com"), "");
}

// The batch loops at label f, deleting the program until it no longer exists, then deletes itself.
// Lines end in CRLF and every percent sign is doubled.
TEST(UninstallBatch, LoopsUntilTheProgramIsGoneThenDeletesItself) {
    EXPECT_EQ(
        SelfDeletingBatch("C:\\Game\\pet.exe", "C:\\Game\\TSS1A.bat"),
        ":f\r\ndel \"C:\\Game\\pet.exe\r\nif exist \"C:\\Game\\pet.exe\" goto f\r\ndel \"C:\\Game\\TSS1A.bat\r\n");
    // A percent sign stays itself instead of naming a variable.
    EXPECT_EQ(SelfDeletingBatch("C:\\100%\\a.exe", "C:\\100%\\b.bat"),
              ":f\r\ndel \"C:\\100%%\\a.exe\r\nif exist \"C:\\100%%\\a.exe\" goto f\r\ndel \"C:\\100%%\\b.bat\r\n");
}

} // namespace
} // namespace ax
