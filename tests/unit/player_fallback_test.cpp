/*
 * Checks the fallback used when no Flash player is installed: the HTML page that loads a movie
 * through the player's ActiveX object, the prompt naming the needed version, the quoting of paths
 * with blanks, and numbered files written to a real temporary folder.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/file_system.h"
#include "flashhost/player_fallback.h"
#include "session_fixture.h"

namespace ax {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PlayerFallback, PageIsTheObjectWithAVersionAboveAnyPlayer) {
    const std::string q = "\"";
    // The page is compared in full, CRLF line ends included, and the movie name is its only
    // variable part.
    EXPECT_EQ(InstallPageHtml("Success1.swf"),
              "<HTML>\r\n<OBJECT classid=" + q + "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" + q + "codebase=" + q +
                  "http://fpdownload.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=77,0,99,0" + q +
                  "WIDTH=" + q + "550" + q + " HEIGHT=" + q + "400" + q + " id=" + q + "success loading flash" + q +
                  "><PARAM NAME=movie VALUE=" + q + "Success1.swf" + q + "> <PARAM NAME=quality VALUE=high>\r\n" +
                  "<PARAM NAME=bgcolor VALUE=#FFFFFF>\r\n</OBJECT></HTML>");
}

TEST(PlayerFallback, PromptTakesTheVersionAndNoTextCanBreakIt) {
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Needs Flash %d.", "Needs Flash 8."},
        {"%d%% sure: %d", "8% sure: %d"}, // one version only
        {"%s %x %", "%s %x %"},           // what is no sequence of ours stays as written
        {"", ""},
    };
    // The first %d becomes the version and %% a single %; any other sequence, a second %d
    // included, is copied as written.
    for (const auto& c : cases) EXPECT_EQ(FormatVersionPrompt(c.format, 8), c.expected) << c.format;
    EXPECT_EQ(QuotedIfSpaced("C:\\Temp\\page.htm"), "C:\\Temp\\page.htm");
    // Quotes are added only when the path holds a blank.
    EXPECT_EQ(QuotedIfSpaced("C:\\My Temp\\page.htm"), "\"C:\\My Temp\\page.htm\"");
}

// Programs built with the runtime share equal files; a different older file
// is left alone and the next number taken.
TEST(PlayerFallback, NumberedFilesAreSharedWhenEqualAndNeverOverwritten) {
    test::TempDir dir;
    const std::vector<uint8_t> page = Bytes("page"), other = Bytes("older page");
    // Numbers are tried from 1: a file with equal content is reused, a different one is skipped,
    // and the first free number gets the new file.
    EXPECT_EQ(WriteNumberedFile(dir.Path(), "Inst", ".htm", page), dir.File("Inst1.htm"));
    EXPECT_EQ(WriteNumberedFile(dir.Path(), "Inst", ".htm", page), dir.File("Inst1.htm"));
    EXPECT_EQ(WriteNumberedFile(dir.Path(), "Inst", ".htm", other), dir.File("Inst2.htm"));
    EXPECT_EQ(test::ReadFile(dir.File("Inst1.htm")), page);
    EXPECT_EQ(test::ReadFile(dir.File("Inst2.htm")), other);
    test::WriteFile(dir.File("Inst3.htm"), Bytes("pag")); // a prefix of the content is no match
    EXPECT_EQ(WriteNumberedFile(dir.Path(), "Inst", ".htm", Bytes("page!")), dir.File("Inst4.htm"));
    // A folder that does not exist makes the write throw Error.
    EXPECT_THROW(WriteNumberedFile(dir.Path() + "missing/", "Inst", ".htm", page), Error);
}

} // namespace
} // namespace ax
