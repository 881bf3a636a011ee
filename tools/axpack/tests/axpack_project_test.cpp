// Reading project files: every settings field through TOML and back, and the
// errors a wrong project gets.
#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "payload/settings_record.h"
#include "plugin_list.h"
#include "project.h"
#include "session_fixture.h"
#include "builder.h"
#include "settings_keys.h"
#include "skin/skin_file.h"
#include "tags.h"
#include "ui/password_digest.h"

namespace ax::axpack {
namespace {

using test::TempDir;

// Stores a string's characters as raw bytes, with no conversion.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The bytes written as movie.swf, which LoadProject accepts as a movie, unlike notswf.swf.
const std::vector<uint8_t> kSwf = {'F', 'W', 'S', 6, 30, 0, 0, 0, 0x78, 0, 5, 0x5F, 0, 0, 0x0F, 0xA0, 0, 0, 12, 1, 0};

// A project folder with a movie and a few files; the TOML comes from the test.
struct ProjectDir {
    TempDir dir;
    // Each ProjectDir has its own temporary folder holding the same four files, so that cases
    // cannot see each other's output.
    ProjectDir() {
        test::WriteFile(dir.File("movie.swf"), kSwf);
        WriteText(dir.File("notswf.swf"), "GIF89a and more bytes");
        WriteText(dir.File("a.txt"), "a");
        WriteText(dir.File("b.txt"), "b");
    }
    // Overwrites project.toml on each call, so one ProjectDir can load several projects in turn.
    // The path written here is the one the expected error messages name.
    Project Load(const std::string& toml) {
        WriteText(dir.File("project.toml"), toml);
        return LoadProject(dir.File("project.toml"));
    }
};

ProjectSettings ReadBack(const ProjectSettings& settings) {
    // Starts from the defaults, as ReadSettings requires, because SettingsToToml leaves out every
    // field equal to its default.
    ProjectSettings out = DefaultSettings();
    ReadSettings(toml::parse(SettingsToToml(settings, true)), out);
    return out;
}

// Writing and reading back must give the same record for every field, with
// values that exercise each form: line separators inside texts, bytes the
// code page maps oddly, colours beyond 24 bits, sets with unnamed bits,
// lists whose count disagrees with their length.
TEST(AxpackSettings, EveryFieldSurvivesTheProjectFile) {
    // Variant 0 uses small plain values. Variant 1 uses negatives, wide colours, sets with unnamed
    // bits, odd bytes and sparse lists.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        ProjectSettings s;
        // k starts at 1 or 8 and rises once per field, so neighbouring fields get different
        // values. With variant 0, the first field gets k = 2, and a Byte field there holds 2 * 37
        // % 256 = 74.
        int k = variant * 7 + 1;
        for (const auto& f : kSettingsFields) {
            ++k;
            switch (f.type) {
            case FieldType::Byte:
                s.SetNumber(f, (k * 37) % 256);
                break;
            case FieldType::Int32:
                s.SetNumber(f, variant ? -k * 1000003 : k);
                break;
            case FieldType::Colour:
                // 0x1FFFFFFF sets bits above the 24 colour bits, so those must survive too.
                s.SetNumber(f, variant ? 0x1FFFFFFF : 0x00A0B0C0 + k);
                break;
            case FieldType::Set:
                s.SetNumber(f, variant ? 0x35 : k % 16);
                break;
            case FieldType::Text: {
                std::string text =
                    variant ? "line 1\r\nline \"2\"\r\n\r\n\\ \x0B\x0A\x80\x81\xE9\xFF" : "only " + std::string(f.name);
                // Cut to the field's width, so a text fits its slot and its stored bytes compare
                // whole.
                s.SetText(f, text.substr(0, f.width));
                break;
            }
            case FieldType::Int32List:
            case FieldType::ByteList:
                // Variant 1 fills only every third entry, leaving gaps of zeros in between.
                for (size_t i = 0; i < f.count; i += variant ? 3 : 1) s.SetNumber(f, (k + int(i)) % 200, i);
                break;
            case FieldType::FontBlocks:
                // Variant 0 fills even font slots and variant 1 odd ones, so empty slots sit
                // between filled ones.
                for (size_t i = variant; i < f.count; i += 2)
                    s.SetFont(f, i, {int32_t(0x123456 + i), -11, "Font \xE9" + std::to_string(i), uint8_t(i), 8, 5});
                break;
            case FieldType::Unused:
                break;
            }
        }
        // Counts that match their lists (written without a count line) or not.
        s.SetRemovedFlashItemCount(variant ? 7 : 50);
        s.SetShortcutCommandCount(variant ? 0 : 50);
        // 10 is the top of the 0-to-10 range that the bad-input cases check for this field.
        s.SetFollowSpeed(variant ? 10 : 0);
        ProjectSettings back = ReadBack(s);
        for (const auto& f : kSettingsFields) {
            if (f.type == FieldType::Unused) continue;
            SCOPED_TRACE(f.name);
            // Compares the raw bytes at each field's offset and width, so any field altered on the
            // way through fails under its own name.
            auto a = s.Bytes().subspan(f.offset, f.width), b = back.Bytes().subspan(f.offset, f.width);
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
        }
    }
}

TEST(AxpackSettings, FriendlyFormsBecomeRecordValues) {
    // Friendly forms are read onto the defaults, as a project file would be.
    ProjectSettings s = DefaultSettings();
    ReadSettings(toml::parse(R"(
        WindowCaption = "Café"
        TransparentColorOverride = "#FF8000"
        SetupColor = 0x102030
        ExtraMenuLines = ["About", "", "Quit"]
        StartupCommands = ["beforeshow=tool.exe a", "second"]
        MaxButtonAnchors = ["akLeft", "akBottom"]
        CaptionFontStyle = ["fsBold", "fsStrikeOut"]
        RemovedFlashItems = [20042, -2]
        UseExplicitSize = true
        password = "  s3cret "
    )"),
                 s);
    // The UTF-8 "é" is stored as the single code-page byte 0xE9.
    EXPECT_EQ(s.WindowCaption(), "Caf\xE9");
    // "#RRGGBB" text is stored with red in the low byte, so "#FF8000" gives 0x0080FF. A plain
    // number, as for SetupColor, is stored unchanged.
    EXPECT_EQ(s.TransparentColorOverride(), 0x0080FF);
    EXPECT_EQ(s.SetupColor(), 0x102030);
    // List entries are joined with "\r\n" here but with a bare "\n" for StartupCommands, and an
    // empty entry stays an empty line.
    EXPECT_EQ(s.ExtraMenuLines(), "About\r\n\r\nQuit");
    EXPECT_EQ(s.StartupCommands(), "beforeshow=tool.exe a\nsecond");
    // Both sets read names as bits: the expected values make akLeft and fsBold 1, and akBottom and
    // fsStrikeOut 8.
    EXPECT_EQ(s.MaxButtonAnchors(), 1 | 8);
    EXPECT_EQ(s.CaptionFontStyle(), 1 | 8);
    // The count follows the list's length when no count key is given.
    EXPECT_EQ(s.RemovedFlashItemCount(), 2);
    EXPECT_EQ(s.RemovedFlashItems(1), -2);
    EXPECT_EQ(s.UseExplicitSize(), 1);
    // The digest is of "s3cret", so blanks around the password are trimmed before digesting.
    EXPECT_EQ(s.PasswordDigest(), Digest("s3cret"));
    EXPECT_EQ(s.PasswordRequired(), 1);
    // Only the digest is written back, never the password text.
    EXPECT_EQ(SettingsToToml(s, true).find("s3cret"), std::string::npos);
}

TEST(AxpackSettings, DefaultsAreAWorkingFramedWindow) {
    const ProjectSettings& d = DefaultSettings();
    EXPECT_EQ(d.TransparentColorOverride(), kNoColourOverride);
    EXPECT_EQ(d.OpaqueWindow(), 1);
    EXPECT_EQ(d.MouseInteractionPolicy(), 1);
    // The defaults write nothing, because only fields that differ from their default are written.
    EXPECT_EQ(SettingsToToml(d, true), "");
}

TEST(AxpackPlugins, ListRoundTripsAndRejectsWhatTheRuntimeWouldMisread) {
    // Covers a lower-case prefix, mixed-case file names kept as written, and an empty prefix and
    // arguments.
    std::vector<PluginEntry> entries = {{"myplug.", "MyPlug.DLL", "-v 2"}, {"", "quiet.dll", ""}};
    std::string text = FormatPluginList(entries);
    // Each entry is written as prefix, 0x0B, file name, a blank, the arguments and 0x0A, and the
    // blank is kept even when there are no arguments.
    EXPECT_EQ(text, "myplug.\x0BMyPlug.DLL -v 2\x0A\x0Bquiet.dll \x0A");
    EXPECT_EQ(SplitPluginList(text), entries);
    EXPECT_EQ(SplitPluginList("a.dll\x0A"), std::nullopt); // no blank: the runtime reads no file name

    struct Case {
        PluginEntry entry;
        const char* error;
    } cases[] = {
        {{"MyPlug.", "a.dll", ""}, "capitals"},
        {{"p.", "my plug.dll", ""}, "blank"},
        {{"p.", "a.dll", "x\x0By"}, "characters 10 and 11"},
        {{"p.", "", ""}, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            FormatPluginList({c.entry});
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // A list of 101 entries is refused as too long.
    EXPECT_THROW(FormatPluginList(std::vector<PluginEntry>(101, {"", "a.dll", ""})), Error);
}

TEST(AxpackProject, FilesGetTheirNamesTagsAndPlugins) {
    ProjectDir p;
    Project project = p.Load(R"(
movie = "movie.swf"
[[plugins]]
prefix = "p."
file = "A.TXT"
arguments = "x y"
[[files]]
path = "a.txt"
[[files]]
path = "b.txt"
name = "other.bin"
tag = "images/big/"
)");
    EXPECT_EQ(project.movieName, "movie.swf");
    ASSERT_EQ(project.files.size(), 2u);
    // A file without a tag gets the root tag "." and the name of its path.
    EXPECT_EQ(project.files[0].tag, ".");
    EXPECT_EQ(project.files[0].name, "a.txt");
    // The written "images/big/" comes back normalised, with backslashes and no trailing delimiter.
    EXPECT_EQ(project.files[1].tag, "images\\big");
    EXPECT_EQ(project.files[1].name, "other.bin");
    EXPECT_EQ(project.settings.PlugInList(), "p.\x0B"
                                             "A.TXT x y\x0A");
}

TEST(AxpackProject, SplashAndCreditsPicturesArePackedBitmaps) {
    ProjectDir p;
    // One white pixel, 24 bits.
    std::vector<uint8_t> bitmap = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                   0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
    // The header is padded with zeros to 54 bytes before the pixel row is appended.
    bitmap.resize(54);
    bitmap.insert(bitmap.end(), {0xFF, 0xFF, 0xFF, 0});
    test::WriteFile(p.dir.File("Splash Picture.bmp"), bitmap);
    // Both commands name the packed bitmap inside quotes, one in lower case, and are accepted. The
    // commands add no files of their own.
    Project project = p.Load(R"(
movie = "movie.swf"
[settings]
SplashCommand = 'show.dll "splash picture.bmp" -fade'
CreditsCommand = 'none "Splash Picture.bmp"'
[[files]]
path = "Splash Picture.bmp"
)");
    // Only the listed file is packed; naming it in the commands adds nothing.
    EXPECT_EQ(project.files.size(), 1u);
}

// Each wrong project names the key (with its line) and the limit it broke.
TEST(AxpackProject, BadInputIsReportedWithKeyAndLimit) {
    const std::string movie = "movie = \"movie.swf\"\n";
    const std::string files = "[[files]]\npath = \"a.txt\"\n";
    struct Case {
        std::string toml;
        std::vector<std::string> expected;
    } cases[] = {
        {"moive = \"movie.swf\"\n", {"moive", "did you mean movie?"}},
        {"", {"movie", "is missing"}},
        {"movie = \"nothere.swf\"\n", {"movie", "file not found", "nothere.swf"}},
        {"movie = \"notswf.swf\"\n", {"notswf.swf", "is not a Flash movie"}},
        {movie + "movie = \"x\"\n", {"project.toml:2"}}, // TOML's own error, with the place
        {movie + "[settings]\nWindowCaptoin = \"x\"\n", {":3: WindowCaptoin", "did you mean WindowCaption?"}},
        {movie + "[settings]\nWindowWidth = \"wide\"\n", {"WindowWidth", "expects a whole number"}},
        {movie + "[settings]\nFollowSpeed = 11\n", {"FollowSpeed", "from 0 to 10", "11"}},
        {movie + "[settings]\nPlayAtStart = 256\n", {"PlayAtStart", "from 0 to 255"}},
        {movie + "[settings]\nWindowLeft = 2147483648\n", {"WindowLeft", "2147483647"}},
        {movie + "[settings]\nSetupLabelMute = \"" + std::string(129, 'x') + "\"\n",
         {"SetupLabelMute", "at most 128 bytes", "129"}},
        {movie + "[settings]\nWindowCaption = \"\xE6\x97\xA5\"\n", {"WindowCaption", "U+65E5", "Windows-1252"}},
        {movie + "[settings]\nSetupColor = \"#12345\"\n", {"SetupColor", "#RRGGBB"}},
        {movie + "[settings]\nMaxButtonAnchors = [\"akLeftt\"]\n", {"MaxButtonAnchors", "did you mean akLeft?"}},
        {movie + "[settings]\nExtraMenuLines = [\"a\\nb\"]\n", {"ExtraMenuLines[0]", "line break"}},
        {movie + "[settings]\nWindowCaption = [\"a\"]\n", {"WindowCaption", "expects a string"}},
        {movie + "[settings]\nJoystickKeysAxes = [1,2,3,4,5,6,7,8,9]\n", {"JoystickKeysAxes", "at most 8 entries"}},
        {movie + "[settings]\nShortcutCommandCount = 51\n", {"ShortcutCommandCount", "from 0 to 50"}},
        {movie + "[settings]\nSetupFonts = [{ nmae = \"Arial\" }]\n", {"SetupFonts[0].nmae", "did you mean name?"}},
        {movie + "[settings]\npassword = \"x\"\nPasswordDigest = 5\n", {"password", "not both"}},
        {movie + "[[files]]\npath = \"gone.bin\"\n", {"files[0].path", "file not found"}},
        {movie + "[[files]]\npth = \"a.txt\"\n", {"files[0].pth", "did you mean path?"}},
        {movie + files + "tag = \"The audio file\"\n", {"files[0]", "did you mean \"The Audio File\"?"}},
        {movie + files + "tag = \":InMemory:\"\n", {"files[0]", "unknown tag"}},
        {movie + files + "tag = \":ButtonStream:12\"\n", {"files[0]", "three digits, 000 to 011"}},
        {movie + files + "tag = \":ButtonStream:012\"\n", {"000 to 011"}},
        {movie + files + "tag = \"KWIRK.SATELLITE:kclock.exe\"\n", {"capitals"}},
        {movie + files + "tag = \"../up\"\n", {"files[0]", "\"..\""}},
        {movie + files + "tag = \"c:/windows\"\n", {"drive"}},
        {movie + files + "tag = \"/abs\"\n", {"relative"}},
        {movie + files + "name = \"sub/a.txt\"\n", {"files[0]", "must not contain a folder"}},
        {movie + files + "name = \"A.TXT\"\n" + files, {"files[1]", "two files would be written to \"a.txt\""}},
        {movie + files + "tag = \":FrameScheme:\"\n" + files + "tag = \":FrameScheme:x\"\n", {"one \":FrameScheme:\""}},
        {movie + files + "name = \"movie.swf\"\ntag = \"Main Flash Movie\"\n", {"one main movie"}},
        {movie + "[[plugins]]\nprefix = \"p.\"\nfile = \"a.txt\"\n", {"plugins[0].file", "not packed"}},
        {movie + files + "tag = \"sub\"\n[[plugins]]\nfile = \"a.txt\"\n", {"not packed"}},
        {movie + files + "[[plugins]]\nprefix = \"P.\"\nfile = \"a.txt\"\n", {"plugins", "capitals"}},
        {movie + "[settings]\nPlugInList = \"\"\n" + files + "[[plugins]]\nfile = \"a.txt\"\n", {"not both"}},
        {movie + "[settings]\nSplashCommand = \"show.dll \\\"my splash.bmp\\\" -x\"\n",
         {"settings.SplashCommand", "\"my splash.bmp\" is not packed"}},
        {movie + files + "tag = \"sub\"\n[settings]\nCreditsCommand = \"a.txt\"\n", {"CreditsCommand", "not packed"}},
        {movie + files + "[settings]\nCreditsCommand = \"none a.txt\"\n",
         {"CreditsCommand", "a.txt", "Bitmap image is not valid"}},
        {movie + "flash_installer = 1\n", {"flash_installer", "true or false"}},
        {movie + "[settings]\nOfferPackedInstaller = 1\n", {"OfferPackedInstaller", "no Flash installer"}},
        {movie + "flash_installer = true\n" + files +
             "name = \"axflashsetup.exe\"\ntag = \"Flash ActiveX Installer\"\n",
         {"flash_installer", "two files"}},
        {movie + "icon = \"a.txt\"\n", {"icon", "is not an icon file"}},
        {movie + "[version]\nFileVersoin = \"1.0\"\n", {"version.FileVersoin", "did you mean FileVersion?"}},
        {movie + "[version]\nFileVersion = 1\n", {"version.FileVersion", "expects a string"}},
        {movie + "lock_down_library = \"yes\"\n", {"lock_down_library", "true or false"}},
        {movie + "lock_down_library = true\n" + files + "name = \"axdll.dll\"\ntag = \"ActiveX DLL\"\n",
         {"lock_down_library", "two files"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toml);
        ProjectDir p;
        try {
            p.Load(c.toml);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("project.toml"), std::string::npos) << message;
            for (const auto& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

// A new project offers the stand-in control's installer where Flash is
// missing; the installer comes from beside the runtime at build time.
TEST(AxpackProject, FlashInstallerIsPackedAndOffered) {
    ProjectDir p;
    Project project = p.Load("movie = \"movie.swf\"\nflash_installer = true\n");
    // flash_installer alone turns the offer on, with a default prompt containing "%d".
    EXPECT_EQ(project.settings.OfferPackedInstaller(), 1);
    EXPECT_NE(project.settings.InstallerPrompt().find("%d"), std::string::npos);
    // The given installer path is packed under kFlashInstallerName and the installer tag, whatever
    // the file's own name.
    AddRuntimeCompanions(project, p.dir.Path(), p.dir.File("a.txt"));
    ASSERT_EQ(project.files.size(), 1u);
    EXPECT_EQ(project.files[0].name, kFlashInstallerName);
    EXPECT_EQ(project.files[0].tag, kTagFlashInstaller);

    Project own = p.Load("movie = \"movie.swf\"\nflash_installer = true\n[settings]\nInstallerPrompt = \"Mine %d\"\n");
    EXPECT_EQ(own.settings.InstallerPrompt(), "Mine %d");
    try {
        // A missing installer file is reported with a pointer to the --installer option.
        AddRuntimeCompanions(own, p.dir.Path(), p.dir.File("missing.exe"));
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("--installer"), std::string::npos) << e.what();
    }

    Project without = p.Load("movie = \"movie.swf\"\n");
    EXPECT_EQ(without.settings.OfferPackedInstaller(), 0);
    // Without flash_installer, even a missing installer path adds nothing and raises no error.
    AddRuntimeCompanions(without, p.dir.Path(), p.dir.File("missing.exe"));
    EXPECT_TRUE(without.files.empty());
}

// A [skin] table packs the frame under the skin's tag and a border scheme's
// button pictures as the runtime reads them, and dresses the window unless
// the settings say otherwise; a skin the runtime could not read stops the build.
TEST(AxpackProject, SkinIsPackedCheckedAndDressesTheWindow) {
    ProjectDir p;
    BorderScheme frame;
    // Fills each frame picture from kFrameCornerTop up to kFramePictureCount with a 4x4 solid
    // picture.
    for (int i = kFrameCornerTop; i < kFramePictureCount; ++i)
        frame.pictures[size_t(i)] = SkinImage::Filled(4, 4, 0x102030);
    // The same frame is written both as a bare border scheme (.bsc) and wrapped in a skin file
    // (.bsk).
    test::WriteFile(p.dir.File("frame.bsc"), WriteBorderScheme(frame));
    test::WriteFile(p.dir.File("frame.bsk"), WriteSkinFile(WriteBorderScheme(frame), {}));
    test::WriteFile(p.dir.File("close.bmp"), EncodeBmp(SkinImage::Filled(16, 14, 0xFF0000)));
    // A minimal runtime file, enough for BuildExecutable to run against.
    test::WriteFile(p.dir.File("runtime.exe"), {'M', 'Z', 0, 0});
    const std::string movie = "movie = \"movie.swf\"\n";

    Project project = p.Load(movie + "[skin]\nframe = \"frame.bsc\"\nbuttons = { 11 = \"close.bmp\" }\n");
    ASSERT_EQ(project.files.size(), 2u);
    EXPECT_EQ(project.files[0].tag, kTagFrameScheme);
    // Button key 11 becomes a three-digit ButtonStream tag.
    EXPECT_EQ(project.files[1].tag, ":ButtonStream:011");
    EXPECT_EQ(project.files[1].pictureClass, kBitmapClass);
    EXPECT_EQ(project.settings.UseSkin(), 1);
    // A skin turns on UseSkin, Borderless and OpaqueWindow unless the settings set them.
    EXPECT_EQ(project.settings.Borderless(), 1);
    EXPECT_EQ(project.settings.OpaqueWindow(), 1);
    // The button picture is packed as a class name and the picture, or the build would refuse it.
    EXPECT_NO_THROW(BuildExecutable(project, p.dir.File("runtime.exe"), p.dir.File("out.exe")));

    Project framed = p.Load(movie + "[settings]\nBorderless = 0\n[skin]\nframe = \"frame.bsk\"\n");
    // An explicit Borderless = 0 in [settings] wins over the skin's setting.
    EXPECT_EQ(framed.settings.Borderless(), 0);
    EXPECT_EQ(framed.settings.UseSkin(), 1);

    const std::pair<std::string, std::vector<std::string>> errors[] = {
        {"[skin]\nframe = \"frame.bsk\"\nbuttons = { 1 = \"close.bmp\" }\n", {"skin.buttons", ".bsc"}},
        {"[skin]\nframe = \"frame.bsc\"\nbuttons = { 12 = \"close.bmp\" }\n", {"skin.buttons.12", "0 to 11"}},
        {"[skin]\nframe = \"frame.bsc\"\nbuttons = { 1 = \"a.txt\" }\n", {"skin.buttons.1", ".bmp"}},
        {"[skin]\nframe = \"a.txt\"\n", {"skin.frame", ".bsk"}},
        {"[skin]\nfrme = \"frame.bsc\"\n", {"skin.frme", "did you mean frame?"}},
        {"[skin]\nframe = \"frame.bsc\"\n[[files]]\npath = \"frame.bsk\"\ntag = \":FrameScheme:\"\n",
         {"one \":FrameScheme:\" skin"}},
    };
    for (const auto& [toml, expected] : errors) {
        try {
            p.Load(movie + toml);
            ADD_FAILURE() << "accepted: " << toml;
        } catch (const Error& e) {
            for (const auto& part : expected)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }

    // Broken skins are found when building, however they are packed.
    WriteText(p.dir.File("broken.bsk"), "not a skin at all");
    std::vector<uint8_t> truncated = WriteBorderScheme(frame);
    truncated.resize(truncated.size() / 2);
    test::WriteFile(p.dir.File("truncated.bsc"), truncated);
    const std::pair<std::string, std::string> broken[] = {
        {"[skin]\nframe = \"broken.bsk\"\n", "skin.frame: Invalid signature"},
        {"[skin]\nframe = \"truncated.bsc\"\n", "unexpected end of data"},
        {"[[files]]\npath = \"close.bmp\"\ntag = \":ButtonStream:003\"\n", "files[0]"},
    };
    // Each of these projects loads without error; the broken skin or picture is found only by
    // BuildExecutable.
    for (const auto& [toml, expected] : broken) {
        const Project bad = p.Load(movie + toml);
        try {
            BuildExecutable(bad, p.dir.File("runtime.exe"), p.dir.File("bad.exe"));
            ADD_FAILURE() << "built: " << toml;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

// The hook library comes from beside the runtime, like the installer, and
// is packed under the tag the runtime routes it by.
TEST(AxpackProject, LockDownLibraryIsTakenFromBesideTheRuntime) {
    ProjectDir p;
    TempDir runtime;
    Project project = p.Load("movie = \"movie.swf\"\nlock_down_library = true\n");
    try {
        // With no hook library beside the runtime, the error names the path that was looked for.
        AddRuntimeCompanions(project, runtime.Path(), "");
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("lock_down_library: \"" + runtime.File("axdll.dll") + "\""),
                  std::string::npos)
            << e.what();
    }
    WriteText(runtime.File("axdll.dll"), "MZ");
    WriteText(runtime.File(kFlashInstallerName), "MZ");
    AddRuntimeCompanions(project, runtime.Path(), "");
    // The installer beside the runtime is ignored, because flash_installer was not set.
    ASSERT_EQ(project.files.size(), 1u); // the installer was not asked for
    EXPECT_EQ(project.files[0].path, runtime.File("axdll.dll"));
    EXPECT_EQ(project.files[0].name, kHookLibraryName);
    EXPECT_EQ(project.files[0].tag, kTagHookLibrary);

    Project both = p.Load("movie = \"movie.swf\"\nflash_installer = true\nlock_down_library = true\n");
    AddRuntimeCompanions(both, runtime.Path(), "");
    ASSERT_EQ(both.files.size(), 2u);
    // With both requested, the installer is added before the hook library.
    EXPECT_EQ(both.files[0].path, runtime.File(kFlashInstallerName));
    EXPECT_EQ(both.files[1].path, runtime.File("axdll.dll"));
}

TEST(AxpackProject, TemplateBuildsOnceItsMovieExists) {
    ProjectDir p;
    // The template loads as it stands once movie.swf exists, and it packs no files.
    Project project = p.Load(ProjectTemplate());
    EXPECT_EQ(project.settings.WindowCaption(), "My movie");
    EXPECT_TRUE(project.files.empty());
    const std::string text = ProjectTemplate();
    for (const auto& f : kSettingsFields) {
        if (f.type == FieldType::Unused) continue;
        // Every used field appears in the template as a commented "# Name = " line.
        EXPECT_NE(text.find("# " + std::string(f.name) + " = "), std::string::npos) << f.name;
    }
}

} // namespace
} // namespace ax::axpack
