/*
 * Checks how PayloadRouter sorts the files packed in a runtime session into memory streams, files
 * on disk and recorded paths, depending on its mode, and how the runtime folder is made and later
 * emptied. A fake file system holds folders and files as sets of paths and logs every call, so
 * tests can check results as well as the order of deletions, pauses and message pumps. RunPass
 * feeds a built executable image through the session reader. The router's handler decides each
 * file, and the fake records any file the reader would otherwise write.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/error.h"
#include "payload/payload_router.h"
#include "payload/runtime_folder.h"
#include "payload/session_format.h"
#include "payload/settings_record.h"
#include "session_fixture.h"

namespace ax {
namespace {

using test::PackedFile;

// Folders and files as sets of paths; records what happened.
class FakeFileSystem : public PayloadFileSystem {
public:
    // Only these two folders exist at first, so a runtime folder can be made under C:\Temp but not
    // under a folder that is missing.
    std::set<std::string> folders{"C:", "C:\\Temp"};
    std::set<std::string> files;
    std::set<std::string> inUse;
    std::vector<std::string> log;
    int failingErases = 0;

    bool FolderExists(const std::string& p) override { return folders.count(p) > 0; }
    MakeResult MakeFolder(const std::string& p) override {
        log.push_back("mkdir " + p);
        if (folders.count(p)) return MakeResult::Exists;
        // Creation fails for a colon after the drive, for a path with no backslash, or when the
        // parent is missing: C:\Missing\Tsr_Rt fails because C:\Missing is not in the set.
        size_t slash = p.rfind('\\');
        if (p.find(':', 2) != std::string::npos || slash == std::string::npos || !folders.count(p.substr(0, slash)))
            return MakeResult::Failed;
        folders.insert(p);
        return MakeResult::Created;
    }
    bool RemoveEmptyFolder(const std::string& p) override {
        std::string folder = p.back() == '\\' ? p.substr(0, p.size() - 1) : p;
        log.push_back("rmdir " + folder);
        // Like a real removal of an empty folder, this refuses while any file or folder lies below
        // the path.
        for (const auto& f : files)
            if (f.rfind(folder + "\\", 0) == 0) return false;
        for (const auto& d : folders)
            if (d.rfind(folder + "\\", 0) == 0) return false;
        return folders.erase(folder) > 0;
    }
    bool EraseFile(const std::string& p) override {
        log.push_back("del " + p);
        // Each failing call uses up one of failingErases, so with 3 the fourth attempt erases the
        // file.
        if (failingErases > 0) {
            --failingErases;
            return false;
        }
        return files.erase(p) > 0;
    }
    bool FolderInUse(const std::string& p) override { return inUse.count(p) > 0; }
    // Only the folder entry goes; files below it stay in the set, and the call always reports
    // success.
    bool DeleteTree(const std::string& p) override {
        log.push_back("rmtree " + p);
        folders.erase(p);
        return true;
    }
    void ProcessMessages() override { log.push_back("pump"); }
    void Pause(int ms) override { log.push_back("pause " + std::to_string(ms)); }
};

// Runs a pass of the router over a session, writing "files" into the fake.
void RunPass(PayloadRouter& router, FakeFileSystem& fs, const std::vector<uint8_t>& exe,
             const std::string& extractPath) {
    TOrvExeAppender reader;
    reader.ExtractPath = extractPath;
    // The handler is taken once and then called for every file of the session.
    auto route = router.Handler();
    reader.OnExtractFile = [&](TOrvExeAppender& s, std::string& name, std::string& dir, bool& ignore) {
        route(s, name, dir, ignore);
        // For a file meant for disk the router leaves ignore false and sets no output stream;
        // files it routes into a stream are written there by the reader. The path recorded joins
        // folder and name with exactly one backslash, whether or not the folder ends with one.
        if (!ignore && !s.OutputStream) {
            // The reader would create the file; the fake records it instead.
            fs.files.insert((dir.empty() || dir.back() == '\\' ? dir : dir + "\\") + name);
            // Marking the file ignored keeps the reader from writing it to the real disk.
            ignore = true;
        }
    };
    MemorySource source(exe, "C:\\game\\movie.exe");
    // Only the session named kRuntimeSessionName is read from the image.
    reader.ExtractFrom(source, kRuntimeSessionName);
}

std::vector<uint8_t> Session(const std::vector<PackedFile>& files) {
    std::vector<uint8_t> exe = test::FakeImage();
    test::AppendSession(exe, files, kRuntimeSessionName);
    return exe;
}

std::vector<uint8_t> Data(size_t n, uint8_t v = 7) { return std::vector<uint8_t>(n, v); }

MemoryStream unusedMovie; // passes other than the memory pass never write the movie

TEST(PayloadRouter, TagTests) {
    EXPECT_TRUE(IsFrameSchemeTag(":FrameScheme:skin"));
    // The prefix is matched with its case, so the lower-case form is no frame scheme tag.
    EXPECT_FALSE(IsFrameSchemeTag(":framescheme:"));
    // After the prefix only three characters count, so "0123" is read as "012", that is 12.
    EXPECT_EQ(ButtonPictureIndex(":ButtonStream:003"), 3);
    EXPECT_EQ(ButtonPictureIndex(":ButtonStream:0123"), 12); // three characters are read
    EXPECT_EQ(ButtonPictureIndex("images"), -1);
    // Characters that form no number make the call throw rather than return -1.
    EXPECT_THROW(ButtonPictureIndex(":ButtonStream:12x"), Error);
}

TEST(PayloadRouter, MemoryPassTakesSettingsAndMovie) {
    auto exe = Session({{"Ini", Data(50264, 1), kSettingsFileTag},
                        {"Movie.swf", Data(300, 2), kTagMainMovie},
                        {"other.txt", Data(10), "images"}});
    FakeFileSystem fs;
    MemoryStream movie;
    movie.data.assign(8, 0);
    // No mode is set, so the router works in its memory pass.
    PayloadRouter router(fs, movie);
    RunPass(router, fs, exe, "");
    EXPECT_EQ(router.settingsStream.data, Data(50264, 1));
    // The movie is appended after the 8 bytes already in the stream: 8 + 300 = 308, with the first
    // 8 left as they were.
    ASSERT_EQ(movie.data.size(), 308u);
    EXPECT_EQ(std::vector<uint8_t>(movie.data.begin(), movie.data.begin() + 8), Data(8, 0));
    EXPECT_EQ(router.movieFileName, "Movie.swf");
    // Nothing goes to disk in this pass, the file tagged images included.
    EXPECT_TRUE(fs.files.empty());
}

TEST(PayloadRouter, ScanPassFindsDiskFilesOnly) {
    struct Case {
        std::string tag;
        bool disk;
    } cases[] = {{"", false},
                 {kSettingsFileTag, false},
                 {kTagMainMovie, false},
                 {":InMemoryFile:", false},
                 {":ButtonStream:001", false},
                 {":FrameScheme:", false},
                 {"images", true},
                 {"KWIRK.tool", true},
                 {kTagAudioFile, true}};
    for (const auto& c : cases) {
        FakeFileSystem fs;
        PayloadRouter router(fs, unusedMovie);
        // The scan pass only sets diskFiles: empty, settings, movie, in-memory, button and frame
        // scheme tags do not count as disk files, while the other tags here do.
        router.mode = RouterMode::ScanPass;
        RunPass(router, fs, Session({{"f", Data(5), c.tag}}), "");
        EXPECT_EQ(router.diskFiles, c.disk) << c.tag;
        EXPECT_TRUE(fs.files.empty());
    }
}

TEST(PayloadRouter, InstallerPassWritesOnlyTheInstallerToTemp) {
    FakeFileSystem fs;
    PayloadRouter router(fs, unusedMovie);
    router.mode = RouterMode::InstallerPass;
    // The temp folder is given with its trailing backslash, and the installer path is that folder
    // plus the file name.
    router.systemTempFolder = "C:\\Temp\\";
    RunPass(router, fs, Session({{"setup.exe", Data(200), kTagFlashInstaller}, {"x", Data(2), "images"}}), "");
    EXPECT_EQ(router.installerPath, "C:\\Temp\\setup.exe");
    EXPECT_EQ(fs.files, std::set<std::string>{"C:\\Temp\\setup.exe"});
}

TEST(PayloadRouter, MainPassPlacesEveryKindOfFileAndCleansUp) {
    // rt ends with a backslash and is passed to RunPass as the extract path.
    const std::string rt = "C:\\Temp\\Tsr_Rt\\";
    FakeFileSystem fs;
    // The runtime folder must already exist, since the fake creates only folders whose parent is
    // present.
    fs.folders.insert("C:\\Temp\\Tsr_Rt");
    PayloadRouter router(fs, unusedMovie);
    router.mode = RouterMode::MainPass;
    auto exe = Session({
        {"Ini", Data(100), kSettingsFileTag},
        {"movie.swf", Data(100), kTagMainMovie},
        {"Big.PNG", Data(20), "images\\big"},
        {"small.png", Data(20), "images\\big"},
        {"Untagged.TXT", Data(20), ""},
        {"Clock.kwirks.ini", Data(20), ""},
        {"clock.exe", Data(20), "KWIRK.clock"},
        {"Skin.JPG", Data(30, 3), ":FrameScheme:"},
        {"Data.XML", Data(30, 4), ":InMemoryFile:"},
        {"b.bmp", Data(30, 5), ":ButtonStream:002"},
        {"axdll.dll", Data(20), kTagHookLibrary},
        {"Music.MID", Data(20), kTagAudioFile},
        {"hand.cur", Data(20), kTagCursorFile},
    });
    // In the main pass file names are lower-cased and a plain tag such as images\big becomes a
    // subfolder of the runtime folder. The untagged Clock.kwirks.ini is placed as
    // clock\kwirks.ini. The file tagged KWIRK.clock is written to the root and recorded as a
    // satellite file.
    RunPass(router, fs, exe, rt);

    EXPECT_EQ(fs.files,
              (std::set<std::string>{rt + "images\\big\\big.png", rt + "images\\big\\small.png", rt + "untagged.txt",
                                     rt + "clock\\kwirks.ini", rt + "clock.exe", rt + "music.mid", rt + "hand.cur"}));
    // The nested folder exists, which in this fake needs images to have been made before
    // images\big.
    EXPECT_TRUE(fs.folders.count("C:\\Temp\\Tsr_Rt\\images\\big"));
    EXPECT_EQ(router.hookLibraryPath, rt + "axdll.dll"); // not written: no lock-down asked for
    EXPECT_EQ(router.audioFilePath, rt + "music.mid");
    EXPECT_EQ(router.cursorFilePath, rt + "hand.cur");
    // Frame scheme, in-memory and button files stay in memory and are never written to disk.
    ASSERT_TRUE(router.skinStream);
    EXPECT_EQ(router.skinStream->data, Data(30, 3));
    EXPECT_EQ(router.skinExtension, ".jpg");
    ASSERT_EQ(router.inMemoryFiles.size(), 1u);
    EXPECT_EQ(router.inMemoryFiles[0].first, "data.xml");
    // Button picture 002 makes the list three long, with the picture at index 2 and the matching
    // skin entry set to UserBMP.
    ASSERT_EQ(router.buttonPictures.size(), 3u);
    EXPECT_EQ(router.buttonPictures[2]->data, Data(30, 5));
    EXPECT_EQ(router.skinPictures[2], "UserBMP");
    // A tool's ini file records both its folder and its path.
    EXPECT_EQ(router.toolIniFiles, (std::vector<std::string>{rt + "clock\\", rt + "clock\\kwirks.ini"}));
    ASSERT_EQ(router.satelliteFiles.size(), 1u);
    EXPECT_EQ(router.satelliteFiles[0].tag, "KWIRK.clock");

    // Cleanup deletes every placed file except the untagged one and removes the folders left
    // empty, images as well as images\big.
    CleanUpPayload(router, "C:\\Temp\\Tsr_Rt", fs);
    // Only the untagged file is kept; the folders emptied out are gone.
    EXPECT_EQ(fs.files, std::set<std::string>{rt + "untagged.txt"});
    EXPECT_FALSE(fs.folders.count("C:\\Temp\\Tsr_Rt\\images"));
    EXPECT_FALSE(fs.folders.count("C:\\Temp\\Tsr_Rt\\clock"));
}

// hookLibraryNeeded makes the main pass write the hook library, under its lower-cased name.
TEST(PayloadRouter, HookLibraryIsWrittenWhenLockDownNeedsIt) {
    FakeFileSystem fs;
    fs.folders.insert("C:\\Temp\\Tsr_Rt");
    PayloadRouter router(fs, unusedMovie);
    router.mode = RouterMode::MainPass;
    router.hookLibraryNeeded = true;
    RunPass(router, fs, Session({{"AXDLL.DLL", Data(20), kTagHookLibrary}}), "C:\\Temp\\Tsr_Rt\\");
    EXPECT_EQ(fs.files, std::set<std::string>{"C:\\Temp\\Tsr_Rt\\axdll.dll"});
}

// A button index the list can't hold, or one that is no number, throws an Error that passes out
// through the reader and ends the pass.
TEST(PayloadRouter, ButtonPictureIndexOutOfRangeOrNotANumberFailsThePass) {
    for (auto [tag, message] : {std::pair{":ButtonStream:012", "List index out of bounds (12)"},
                                {":ButtonStream:ab", "'ab' is not a valid integer value"}}) {
        FakeFileSystem fs;
        PayloadRouter router(fs, unusedMovie);
        router.mode = RouterMode::MainPass;
        try {
            RunPass(router, fs, Session({{"b.bmp", Data(5), tag}}), "C:\\Temp\\Tsr_Rt\\");
            ADD_FAILURE() << tag;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// CreateRuntimeFolder tries Tsr_Rt under the base folder, whether or not the base ends with a
// backslash.
TEST(RuntimeFolder, StaleFoldersAreReplacedAndUsedOnesSkipped) {
    FakeFileSystem fs;
    auto first = CreateRuntimeFolder("C:\\Temp", fs);
    EXPECT_EQ(first.path, "C:\\Temp\\Tsr_Rt");
    EXPECT_EQ(first.instanceSuffix, "_TSR_RT");

    // A stale folder nobody uses is deleted and made again.
    fs.log.clear();
    // An existing folder that is not in use is deleted as a tree and made again, as the log shows.
    auto again = CreateRuntimeFolder("C:\\Temp\\", fs);
    EXPECT_EQ(again.path, "C:\\Temp\\Tsr_Rt");
    EXPECT_EQ(fs.log, (std::vector<std::string>{"mkdir C:\\Temp\\Tsr_Rt", "rmtree C:\\Temp\\Tsr_Rt",
                                                "mkdir C:\\Temp\\Tsr_Rt"}));

    // In use: the next numbered folder.
    fs.inUse.insert("C:\\Temp\\Tsr_Rt");
    // When a candidate is in use a number is appended, the instance suffix is the upper-cased name
    // after an underscore, and the skipped candidate is kept as firstCandidate.
    auto second = CreateRuntimeFolder("C:\\Temp", fs);
    EXPECT_EQ(second.path, "C:\\Temp\\Tsr_Rt1");
    EXPECT_EQ(second.instanceSuffix, "_TSR_RT1");
    EXPECT_EQ(second.firstCandidate, "C:\\Temp\\Tsr_Rt");

    // A missing base folder makes creation fail with an Error that names the folder tried.
    try {
        CreateRuntimeFolder("C:\\Missing", fs);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't create dir C:\\Missing\\Tsr_Rt");
    }
    // The mutex name uses forward slashes and drops the trailing separator.
    EXPECT_EQ(FolderMutexName("C:\\Temp\\Tsr_Rt\\"), "C:/Temp/Tsr_Rt");
}

TEST(RuntimeFolder, WorkingFolderAndEnvironment) {
    int scans = 0;
    // Each scan counts its calls, so the test can prove which modes look at the folder at all.
    auto scan = [&](bool found) {
        return [&scans, found] {
            ++scans;
            return found;
        };
    };
    // Mode 0 uses the start folder only when the scan finds nothing; modes 1 and 7 never use it
    // and mode 2 always does, none of these three scanning, as the final count of 2 shows.
    EXPECT_TRUE(UseStartFolder(0, scan(false)));
    EXPECT_FALSE(UseStartFolder(0, scan(true)));
    EXPECT_FALSE(UseStartFolder(1, scan(false)));
    EXPECT_TRUE(UseStartFolder(2, scan(true)));
    EXPECT_FALSE(UseStartFolder(7, scan(false)));
    EXPECT_EQ(scans, 2);

    // Given here: the program path, id 42, window handle 0x1234, the runtime folder, the initial
    // folder, the temp folder, the movie file name and whether the movie file is empty or missing.
    EnvironmentInputs in{"C:\\game\\Movie.exe", 42,          0x1234, "C:\\Temp\\Tsr_Rt\\", "C:\\game",
                         "C:\\Temp\\",          "movie.swf", true};
    auto env = EnvironmentValues(in);
    std::map<std::string, std::string> m(env.begin(), env.end());
    EXPECT_EQ(m["TessaroLocalDir_Engine"], "C:\\game\\Movie.exe");
    EXPECT_EQ(m["TessaroEngine_ID"], "42");
    // The window handle is written in decimal: 0x1234 is 4660.
    EXPECT_EQ(m["TessaroEngine_WH"], "4660");
    // The program's own file name is a variable too, holding the window handle.
    EXPECT_EQ(m["Movie.exe"], "4660");
    // The projector path is the program's folder plus the movie file name.
    EXPECT_EQ(m["TessaroLocalDir_Projector"], "C:\\game\\movie.swf");
    EXPECT_EQ(m["TessaroLocalDir_RootDir"], "C:\\Temp\\Tsr_Rt\\");
    EXPECT_EQ(m["TessaroLocalDir_InitialDir"], "C:\\game");
    in.movieFileEmptyOrMissing = false;
    // Clearing the flag makes the fifth entry take the temp folder instead.
    EXPECT_EQ(EnvironmentValues(in)[4].second, "C:\\Temp\\");
}

// Satellite files are deleted with retries: three failures mean three 111 ms pauses and a fourth,
// successful attempt.
TEST(RuntimeFolder, LockedFilesAreRetried) {
    FakeFileSystem fs;
    PayloadRouter router(fs, unusedMovie);
    router.satelliteFiles.push_back({"C:\\Temp\\Tsr_Rt\\tool.exe", "KWIRK.tool"});
    fs.files.insert("C:\\Temp\\Tsr_Rt\\tool.exe");
    fs.failingErases = 3;
    CleanUpPayload(router, "C:\\Temp\\Tsr_Rt", fs);
    EXPECT_TRUE(fs.files.empty());
    EXPECT_EQ(std::count(fs.log.begin(), fs.log.end(), "pause 111"), 3);

    fs.files.insert("C:\\Temp\\Tsr_Rt\\tool.exe");
    fs.failingErases = 100;
    fs.log.clear();
    CleanUpPayload(router, "C:\\Temp\\Tsr_Rt", fs);
    // A file that never erases is tried kDeleteAttempts times and then left.
    EXPECT_EQ(std::count(fs.log.begin(), fs.log.end(), "del C:\\Temp\\Tsr_Rt\\tool.exe"), kDeleteAttempts);
}

// EraseWithRetries takes the path, the number of attempts, the pause in milliseconds and whether
// to pump messages after each pause.
TEST(RuntimeFolder, DeletionRetriesWaitOnlyBetweenAttempts) {
    struct Case {
        int failures;
        bool processMessages;
        bool erased;
        std::vector<std::string> log;
    } cases[] = {
        {0, true, true, {"del f"}},
        {2, true, true, {"del f", "pause 555", "pump", "del f", "pause 555", "pump", "del f"}},
        {4,
         true,
         false,
         {"del f", "pause 555", "pump", "del f", "pause 555", "pump", "del f", "pause 555", "pump", "del f"}},
        {1, false, true, {"del f", "pause 555", "del f"}},
    };
    // Pauses fall only between attempts, so 4 failing attempts give 3 pauses and a false result;
    // without message processing no pump is logged.
    for (const auto& c : cases) {
        FakeFileSystem fs;
        fs.files.insert("f");
        fs.failingErases = c.failures;
        EXPECT_EQ(EraseWithRetries(fs, "f", 4, 555, c.processMessages), c.erased) << c.failures;
        EXPECT_EQ(fs.log, c.log) << c.failures;
    }
}

} // namespace
} // namespace ax
