// Building executables and reading them back: list, verify, extract, and the
// runtime's own reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/file_system.h"
#include "builder.h"
#include "payload/orv_exe_appender.h"
#include "payload/settings_record.h"
#include "project.h"
#include "session_fixture.h"
#include "session_contents.h"
#include "skin/skin_file.h"
#include "tags.h"
#include "ui/password_digest.h"

namespace ax::axpack {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Copies the characters of text byte for byte, with no terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Only the first three bytes are set, to the compressed-SWF signature CWS; VerifySession accepts
// such a movie below while it rejects one that starts GIF89a.
std::vector<uint8_t> Swf(size_t size) {
    std::vector<uint8_t> swf = test::MixedBytes(size, 7);
    swf[0] = 'C', swf[1] = 'W', swf[2] = 'S';
    return swf;
}

// A border scheme of small one-colour pictures, and a button picture as
// the runtime reads one: what the builder accepts as a skin.
std::vector<uint8_t> TinyFrame() {
    BorderScheme frame;
    // Each picture slot from kFrameCornerTop up to kFramePictureCount gets a 3×3 grey image.
    for (int i = kFrameCornerTop; i < kFramePictureCount; ++i)
        frame.pictures[size_t(i)] = SkinImage::Filled(3, 3, 0x808080);
    return WriteBorderScheme(frame);
}
std::vector<uint8_t> ButtonStream(uint32_t colour) {
    return WriteButtonStream({kBitmapClass, EncodeBmp(SkinImage::Filled(16, 14, colour))});
}

// path is where the file sits under the project folder, and name is what the session stores it as;
// they differ for build/myplug-v2.dll, which is stored as myplug.dll.
struct SourceFile {
    std::string path, name, tag;
    std::vector<uint8_t> data;
};

// One file for every kind of tag, at the sizes where storage changes
// (108 bytes raw, 109 compressed, empty, several blocks).
const std::vector<SourceFile>& EveryKindOfTag() {
    // Static, so every test sees the same list in the same order. The tests match session entry
    // i+2 with files[i], behind the settings record and the movie. So listed[13] is files[11], and
    // the build error for files[2] names hook.dll.
    static const std::vector<SourceFile> files = {
        {"music/loop.mp3", "loop.mp3", kTagAudioFile, test::MixedBytes(70000, 1)},
        {"cursor.ani", "cursor.ani", kTagCursorFile, std::vector<uint8_t>(108, 'c')},
        {"hook.dll", "hook.dll", kTagHookLibrary, std::vector<uint8_t>(109, 'h')},
        {"flashinst.exe", "flashinst.exe", kTagFlashInstaller, test::MixedBytes(5000, 2)},
        {"frame.bsc", "frame.bsc", kTagFrameScheme, TinyFrame()},
        {"levels.xml", "levels.xml", ":InMemoryFile:", {}},
        {"close.bmp", "close.bmp", ":ButtonStream:000", ButtonStream(0x0000FF)},
        {"help.bmp", "help.bmp", ":ButtonStream:011", ButtonStream(0x00FF00)},
        {"clock.kwirks.ini", "clock.kwirks.ini", "KWIRK.", Bytes("[CLOCK]\r\n")},
        {"KCLOCK.EXE", "KCLOCK.EXE", "KWIRK.", Bytes("MZ clock")},
        {"face.bmp", "face.bmp", "KWIRK.SATELLITE:KCLOCK.EXE", Bytes("BM face")},
        {"build/myplug-v2.dll", "myplug.dll", ".", test::MixedBytes(20000, 4)},
        {"readme.txt", "readme.txt", "", Bytes("left behind")},
        {"images/big/photo.jpg", "photo.jpg", "images\\big", test::MixedBytes(140000, 5)},
    };
    return files;
}

// A project folder holding a movie, every kind of file and a project file
// that sets fields of every type.
struct FullProject {
    TempDir dir;
    // Kept so the tests can compare it with what the reader and the extraction give back.
    std::vector<uint8_t> movie = Swf(3000);
    FullProject() {
        WriteFile(dir.File("movie.swf"), movie);
        // Sets fields of many kinds: non-ASCII text, a colour, string lists, flag names, integer
        // lists, font tables (one full, one empty, one with only a size), a number, a password and
        // a plug-in.
        std::string toml = R"(movie = "movie.swf"
movie_name = "Intro.swf"
[settings]
WindowCaption = "Démo"
TransparentColorOverride = "#FF00FF"
ExtraMenuLines = ["About", "", "Quit"]
StartupCommands = ["beforeshow=KCLOCK.EXE -x"]
MaxButtonAnchors = ["akRight", "akTop"]
RemovedFlashItems = [20042, -2]
JoystickKeysRest = [38, 40, 37, 39]
SetupFonts = [{ name = "Tahoma", height = -11, colour = "#000080", style = ["fsBold"] }, {}, { size = 9 }]
MovementMode = 3
password = "open sesame"
[[plugins]]
prefix = "myplug."
file = "MyPlug.dll"
arguments = "-v 2"
)";
        for (const auto& f : EveryKindOfTag()) {
            fs::create_directories(fs::path(dir.File(f.path)).parent_path());
            WriteFile(dir.File(f.path), f.data);
            // TOML would read the backslash of images\big as an escape, so the tag is written with
            // a forward slash. The session still carries images\big, as the reader test expects.
            toml += "[[files]]\npath = \"" + f.path + "\"\nname = \"" + f.name + "\"\ntag = \"" +
                    (f.tag == "images\\big" ? "images/big" : f.tag) + "\"\n";
        }
        // The runtime image the builder puts first; the reader test checks that its 20000 bytes
        // come through unchanged.
        WriteFile(dir.File("runtime.exe"), test::FakeImage(20000));
        WriteFile(dir.File("project.toml"), Bytes(toml));
    }
    // Returns the output path, so a test can build and keep the name in one line.
    std::string Build(const std::string& out) {
        BuildExecutable(LoadProject(dir.File("project.toml")), dir.File("runtime.exe"), out);
        return out;
    }
};

TEST(AxpackSession, RuntimeReaderGetsEveryFileAndTheSettings) {
    FullProject p;
    const std::string exe = p.Build(p.dir.File("out.exe"));

    std::vector<std::pair<std::string, std::string>> seen; // name, tag
    std::vector<std::unique_ptr<MemoryStream>> data;
    std::vector<uint64_t> times;
    TOrvExeAppender reader;
    // Reads the built file named by ExeFile rather than the current executable.
    reader.UseCurrentExeOnExtract = false;
    reader.ExeFile = exe;
    // Called once per entry. It records the name, tag and time, and points OutputStream at a fresh
    // MemoryStream that data keeps alive for the checks below.
    reader.OnExtractFile = [&](TOrvExeAppender& sender, std::string& name, std::string&, bool&) {
        seen.emplace_back(name, sender.CurrentTag);
        times.push_back(sender.CurrentFileTime);
        data.push_back(std::make_unique<MemoryStream>());
        sender.OutputStream = data.back().get();
    };
    reader.Extract(kRuntimeSessionName);

    const auto& files = EveryKindOfTag();
    // Two extra entries come first: the settings record, then the main movie under its stored name
    // Intro.swf.
    ASSERT_EQ(seen.size(), files.size() + 2);
    EXPECT_EQ(seen[0].second, kSettingsFileTag);
    EXPECT_EQ(seen[1], std::make_pair(std::string("Intro.swf"), std::string(kTagMainMovie)));
    EXPECT_EQ(data[1]->data, p.movie);
    // Each entry carries the last-write time of its source file.
    EXPECT_EQ(times[1], FileLastWriteTime(p.dir.File("movie.swf")));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(seen[i + 2], std::make_pair(files[i].name, files[i].tag));
        EXPECT_EQ(data[i + 2]->data, files[i].data);
        EXPECT_EQ(times[i + 2], FileLastWriteTime(p.dir.File(files[i].path)));
    }
    std::vector<uint8_t> exeBytes = ReadFile(exe);
    // Cutting the output back to the runtime's length shows that the session was appended after
    // the runtime.
    exeBytes.resize(20000);
    EXPECT_EQ(exeBytes, test::FakeImage(20000)); // the runtime comes first, unchanged

    ASSERT_EQ(data[0]->data.size(), kSettingsRecordSize);
    ProjectSettings s = ProjectSettings::Load(data[0]->data);
    // The UTF-8 é of the project file is stored as the single Windows-1252 byte 0xE9.
    EXPECT_EQ(s.WindowCaption(), "D\xE9mo");
    EXPECT_EQ(s.TransparentColorOverride(), 0xFF00FF);
    // List lines are joined with CR LF, and the empty middle line is kept.
    EXPECT_EQ(s.ExtraMenuLines(), "About\r\n\r\nQuit");
    // akRight and akTop become the bits 2 and 4.
    EXPECT_EQ(s.MaxButtonAnchors(), 2 | 4);
    EXPECT_EQ(s.RemovedFlashItemCount(), 2);
    EXPECT_EQ(s.RemovedFlashItems(0), 20042);
    EXPECT_EQ(s.JoystickKeysRest(3), 39);
    EXPECT_EQ(s.SetupFonts(0).name, "Tahoma");
    // Colours are stored with red in the low byte: #000080, which is blue 0x80, becomes 0x800000.
    EXPECT_EQ(s.SetupFonts(0).colour, 0x800000);
    EXPECT_EQ(s.SetupFonts(2).size, 9);
    // Each plug-in is stored as its prefix, a 0x0B byte, the file name with its arguments, and a
    // line feed.
    EXPECT_EQ(s.PlugInList(), "myplug.\x0BMyPlug.dll -v 2\x0A");
    EXPECT_EQ(s.PasswordRequired(), 1);
    // Only a digest of the password is stored; the extraction test checks that the clear text
    // appears nowhere.
    EXPECT_EQ(s.PasswordDigest(), Digest("open sesame"));
    EXPECT_EQ(s.PlayAtStart(), 1); // a default the project did not set
}

// Extracting gives back every file with its name, tag and time, and a
// project file from which the same executable is built again, byte for byte.
TEST(AxpackSession, ExtractedProjectRebuildsTheSameExecutable) {
    FullProject p;
    const std::string exe = p.Build(p.dir.File("out.exe"));
    const std::string unpacked = p.dir.File("unpacked");
    // Returns the path of the project file it writes into unpacked.
    const std::string projectPath = ExtractSession(exe, unpacked);

    Project back = LoadProject(projectPath);
    EXPECT_EQ(ReadFile(back.moviePath), p.movie);
    EXPECT_EQ(back.movieName, "Intro.swf");
    const auto& files = EveryKindOfTag();
    ASSERT_EQ(back.files.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(back.files[i].name, files[i].name);
        EXPECT_EQ(back.files[i].tag, files[i].tag);
        EXPECT_EQ(ReadFile(back.files[i].path), files[i].data);
        // File times are set back on the extracted copies, which the byte-for-byte rebuild below
        // depends on.
        EXPECT_EQ(FileLastWriteTime(back.files[i].path), FileLastWriteTime(p.dir.File(files[i].path)));
    }
    // Folder tags become folders; the password is nowhere in clear.
    EXPECT_TRUE(fs::exists(fs::path(unpacked) / "images" / "big" / "photo.jpg"));
    std::vector<uint8_t> projectText = ReadFile(projectPath);
    EXPECT_EQ(std::string(projectText.begin(), projectText.end()).find("sesame"), std::string::npos);
    std::vector<uint8_t> exeBytes = ReadFile(exe);
    EXPECT_EQ(std::string(exeBytes.begin(), exeBytes.end()).find("sesame"), std::string::npos);

    const std::string again = p.dir.File("again.exe");
    BuildExecutable(back, p.dir.File("runtime.exe"), again);
    // Equal bytes mean that names, tags, times, settings and the password digest all survived the
    // trip through the project file.
    EXPECT_EQ(ReadFile(again), exeBytes);

    std::vector<EntryInfo> listed = ListSession(again);
    ASSERT_EQ(listed.size(), files.size() + 2);
    // Index 13 is files[11], behind the two leading entries, and its size is the file's 20000
    // bytes.
    EXPECT_EQ(listed[13].name, "myplug.dll");
    EXPECT_EQ(listed[13].size, 20000);
    // VerifySession returns its problems as text; an empty list means it found none.
    EXPECT_TRUE(VerifySession(again).empty());
}

TEST(AxpackSession, FailedBuildLeavesNoOutputBehind) {
    FullProject p;
    const std::string out = p.dir.File("out.exe");
    // An earlier output, which a failed build must leave as it was.
    WriteFile(out, Bytes("previous build"));
    Project project = LoadProject(p.dir.File("project.toml"));

    EXPECT_THROW(BuildExecutable(project, p.dir.File("missing-runtime.exe"), out), Error);
    // Removed after LoadProject, so the loaded project still names it and the failure comes while
    // reading files. The message names both the list index and the file.
    fs::remove(p.dir.File("hook.dll")); // vanishes between loading and building
    try {
        BuildExecutable(project, p.dir.File("runtime.exe"), out);
        ADD_FAILURE() << "built";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("files[2]"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("hook.dll"), std::string::npos) << e.what();
    }

    EXPECT_EQ(ReadFile(out), Bytes("previous build"));
    // No temporary file is left beside the output either.
    EXPECT_FALSE(fs::exists(out + ".axpack-tmp"));
}

TEST(AxpackSession, VerifyFindsDamageAndMissingParts) {
    FullProject p;
    const std::string exe = p.Build(p.dir.File("out.exe"));
    std::vector<uint8_t> bytes = ReadFile(exe);

    // A flipped byte inside compressed data fails the zlib checksum.
    std::vector<uint8_t> damaged = bytes;
    // Flips one bit in a byte past the 20000-byte runtime. Damage like this makes VerifySession
    // throw, while the content problems below come back as a list.
    damaged[20000 + 796 + 3000] ^= 0x40;
    WriteFile(p.dir.File("damaged.exe"), damaged);
    EXPECT_THROW(VerifySession(p.dir.File("damaged.exe")), Error);

    // A session from elsewhere: no settings, a movie that is no SWF, a bad tag.
    std::vector<uint8_t> other = test::FakeImage();
    // Written without the builder, so it can lack a settings record, carry a GIF as the movie and
    // use a button number outside the builder's range.
    test::AppendSession(
        other, {{"movie.swf", Bytes("GIF89a......"), kTagMainMovie}, {"x.bin", Bytes("x"), ":ButtonStream:012"}},
        kRuntimeSessionName);
    WriteFile(p.dir.File("other.exe"), other);
    std::string problems;
    for (const auto& problem : VerifySession(p.dir.File("other.exe"))) problems += problem + "\n";
    EXPECT_NE(problems.find("no settings record"), std::string::npos) << problems;
    EXPECT_NE(problems.find("not a Flash movie"), std::string::npos) << problems;
    EXPECT_NE(problems.find("000 to 011"), std::string::npos) << problems;
}

// A session may come from anywhere: names and folder tags that would lead
// outside the target folder stop the extraction before anything is written.
TEST(AxpackSession, ExtractRefusesPathsOutOfItsFolder) {
    // Parent steps, a drive-relative name, and tags that are rooted by either slash or start at a
    // drive.
    struct Case {
        std::string name, tag;
    } cases[] = {
        {"..", "."},
        {"..\\evil.txt", "."},
        {"../evil.txt", ""},
        {"c:evil.txt", "."},
        {"evil.txt", "..\\up"},
        {"evil.txt", "a\\..\\..\\up"},
        {"evil.txt", "\\root"},
        {"evil.txt", "C:\\up"},
        {"evil.txt", "/root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.tag);
        // A fresh folder for each case, so the check that out was never created belongs to this
        // case alone.
        TempDir dir;
        std::vector<uint8_t> exe = test::FakeImage();
        test::AppendSession(exe, {{"movie.swf", Swf(200), kTagMainMovie}, {c.name, Bytes("payload"), c.tag}},
                            kRuntimeSessionName);
        WriteFile(dir.File("evil.exe"), exe);
        try {
            ExtractSession(dir.File("evil.exe"), dir.File("out"));
            ADD_FAILURE() << "extracted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Refusing"), std::string::npos) << e.what();
        }
        // Not even the target folder exists, because every name and tag is checked before the
        // first write.
        EXPECT_FALSE(fs::exists(dir.File("out")));
    }
}

TEST(AxpackSession, ExtractKeepsFilesWhoseNamesDifferOnlyInCase) {
    TempDir dir;
    std::vector<uint8_t> exe = test::FakeImage();
    // Data.bin and data.bin would share one file where names ignore case, and project.toml would
    // meet the project file that the extraction writes. Each must still come back as its own file
    // with its stored name.
    test::AppendSession(exe,
                        {{"movie.swf", Swf(200), kTagMainMovie},
                         {"Data.bin", Bytes("one"), ":InMemoryFile:"},
                         {"data.bin", Bytes("two"), "."},
                         {"project.toml", Bytes("three"), ""}},
                        kRuntimeSessionName);
    WriteFile(dir.File("in.exe"), exe);
    Project back = LoadProject(ExtractSession(dir.File("in.exe"), dir.File("out")));
    // The movie is held apart in moviePath, so three files remain.
    ASSERT_EQ(back.files.size(), 3u);
    EXPECT_EQ(ReadFile(back.files[0].path), Bytes("one"));
    EXPECT_EQ(ReadFile(back.files[1].path), Bytes("two"));
    EXPECT_EQ(ReadFile(back.files[2].path), Bytes("three"));
    EXPECT_EQ(back.files[1].name, "data.bin");
    EXPECT_EQ(back.files[2].name, "project.toml");
}

TEST(AxpackSession, FileTimesReadAsUtcDates) {
    // A FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC.
    EXPECT_EQ(FormatFileTime(132539328000000000ULL), "2021-01-01 00:00:00");
    // 116444736000000000 is the tick count at 1970-01-01; adding 951782400 seconds lands on the
    // leap day 2000-02-29.
    EXPECT_EQ(FormatFileTime(116444736000000000ULL + 951782400ULL * 10000000), "2000-02-29 00:00:00");
    // Zero is the 1601 epoch itself.
    EXPECT_EQ(FormatFileTime(0), "1601-01-01 00:00:00");
}

} // namespace
} // namespace ax::axpack
