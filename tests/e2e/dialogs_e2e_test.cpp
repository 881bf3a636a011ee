/*
 * End-to-end tests that start a packed runtime and drive its start-up windows from outside the
 * process: the password dialog, the splash and credits picture windows, and the progress window
 * shown while the payload is written. Each fixture packs a tiny movie with project settings into a
 * PackedRuntime and starts it as a RunningRuntime. The polling helpers then find the process's
 * windows by class, and the tests drive them with posted messages. Runtime folders are removed in
 * both SetUp and TearDown, so files left by one test can never satisfy or break another test's
 * checks. Results are read back from window text, bounds, screen pixels, message boxes, exit codes
 * and the temp folder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_io.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "ui/password_digest.h"

namespace ax::e2e {
namespace {

// Dialogs are found by this standard dialog window class, and their captions then tell them apart.
constexpr char kDialogClass[] = "#32770";

// A visible dialog of the process with the given caption, or nullptr.
HWND WaitForDialog(const RunningRuntime& run, const std::string& caption, DWORD timeoutMs = 15000) {
    // waited counts only the sleeps, so the 15000 default gives about 300 polls at 50 ms, and real
    // elapsed time can be longer.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        for (HWND w : WindowsOf(run.ProcessId(), kDialogClass)) {
            // Captions longer than 255 characters are cut off here, so they could never match.
            char text[256] = {};
            ::GetWindowTextA(w, text, sizeof text);
            // Hidden dialogs with the right caption are skipped, so one still being built or torn
            // down is not returned.
            if (::IsWindowVisible(w) && caption == text) return w;
        }
        ::Sleep(50);
    }
    return nullptr;
}

// Only a visible main window counts, since the window may exist hidden before start-up finishes.
bool MainWindowShown(const RunningRuntime& run) {
    for (HWND w : WindowsOf(run.ProcessId(), "T_AXEngine main"))
        if (::IsWindowVisible(w)) return true;
    return false;
}

// Whether the main window shows at any time before the process ends.
bool MainWindowShowsBeforeExit(RunningRuntime& run) {
    // The window is checked before the exit, so a window shown just before the process ended still
    // counts. The result is false once the process has ended without one, or after about 15 s of
    // polling.
    for (DWORD waited = 0; waited <= 15000; waited += 20) {
        if (MainWindowShown(run)) return true;
        if (run.WaitForExit(0) != STILL_ACTIVE) return false;
        ::Sleep(20);
    }
    return false;
}

class PasswordTest : public testing::Test {
protected:
    void SetUp() override {
        RemoveRuntimeFolders();
        settings_ = CharacterSettings("AxE2EPassword");
        settings_.SetPasswordRequired(1);
        // Only a digest of the password goes into the settings, and the tests type the plain text.
        settings_.SetPasswordDigest(Digest("open sesame"));
        settings_.SetPasswordDialogCaption("Locked movie");
        settings_.SetPasswordPrompt("Type the word:");
        settings_.SetWrongPasswordText("That was not it.");
        // The movie is tagged as the main movie, so there is something to play once the password
        // is accepted.
        packed_ = std::make_unique<PackedRuntime>(std::vector<PackedFile>{{"movie.swf", TinyMovie(), kTagMainMovie}},
                                                  &settings_);
    }
    void TearDown() override { RemoveRuntimeFolders(); }

    // Types an entry into the dialog's field and confirms it with OK.
    static void Enter(HWND dialog, const char* entry) {
        ::SendMessageA(::GetDlgItem(dialog, 101), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(entry));
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 102)));
    }

    // packed_ is given this object's address, so it must outlive packed_. It is declared first, so
    // it is destroyed last.
    ProjectSettings settings_;
    std::unique_ptr<PackedRuntime> packed_;
};

TEST_F(PasswordTest, DialogComesFirstAndTheRightEntryPlays) {
    RunningRuntime run(packed_->Path());
    // The dialog must appear while the main window is still hidden, because the password gates the
    // movie.
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(MainWindowShown(run));
    char prompt[256] = {};
    ::GetDlgItemTextA(dialog, 4, prompt, sizeof prompt);
    // Control 4 holds the prompt text set in SetUp.
    EXPECT_STREQ(prompt, "Type the word:");
    // Centred on the work area's size.
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT r = WindowBounds(dialog);
    // Only the work area's width and height are used, not its origin. A 1024 x 738 work area and a
    // 300 x 150 dialog give left 512 - 150 = 362 and top 369 - 75 = 294.
    EXPECT_EQ(r.left, (work.right - work.left) / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, (work.bottom - work.top) / 2 - (r.bottom - r.top) / 2);
    // Surrounding blanks do not count.
    Enter(dialog, "  open sesame ");
    // Once trimmed, the entry matches the stored digest and the main window follows.
    EXPECT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PasswordTest, EnterInTheFieldConfirms) {
    RunningRuntime run(packed_->Path());
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    // Control 101 is the entry field, and Return goes to it rather than to the dialog, as a typed
    // key would. Both the key-down and the character are posted, so Return confirms whichever of
    // the two the dialog acts on.
    HWND field = ::GetDlgItem(dialog, 101);
    ::SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("open sesame"));
    ::PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageA(field, WM_CHAR, '\r', 0x001C0001);
    EXPECT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PasswordTest, ThreeWrongEntriesEndWithNothingShown) {
    RunningRuntime run(packed_->Path());
    // Each wrong entry is answered by a message box. The dialog comes back after the first two,
    // and the third ends the run.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        HWND dialog = WaitForDialog(run, "Locked movie");
        ASSERT_TRUE(dialog);
        // The trailing '!' is not a blank, so trimming cannot rescue this entry.
        Enter(dialog, "open sesame!");
        EXPECT_EQ(run.DismissMessageBox(), "That was not it.");
        // After the third entry, MainWindowShowsBeforeExit does the check instead, because the
        // process is then on its way out.
        if (attempt < 3) {
            EXPECT_FALSE(MainWindowShown(run));
        }
    }
    EXPECT_FALSE(MainWindowShowsBeforeExit(run));
    EXPECT_EQ(run.WaitForExit(), 0u);
    // Ending without playing still removes the extracted runtime folder from the temp folder.
    EXPECT_FALSE(FolderExists(TempFolder() + "Tsr_Rt"));
}

TEST_F(PasswordTest, CancelEndsWithNothingShown) {
    RunningRuntime run(packed_->Path());
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 103)));
    // Control 103 is Cancel. It ends the run like three wrong entries: exit code 0 and no folder
    // left behind.
    EXPECT_FALSE(MainWindowShowsBeforeExit(run));
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(FolderExists(TempFolder() + "Tsr_Rt"));
}

// A bitmap file of one colour, 24 bits per pixel.
std::vector<uint8_t> SolidBitmap(int width, int height, COLORREF colour) {
    // Rows are padded to a multiple of 4 bytes: width 64 gives 192, 80 gives 240, and 1 gives (3 +
    // 3) / 4 * 4 = 4.
    const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
    // 54 bytes is the 14-byte file header plus the 40-byte info header. Every field not set below
    // stays zero, including compression.
    std::vector<uint8_t> file(54 + stride * uint32_t(height));
    file[0] = 'B', file[1] = 'M';
    StoreU32(&file[2], uint32_t(file.size()));
    // Pixel data starts right after both headers.
    StoreU32(&file[10], 54);
    StoreU32(&file[14], 40);
    StoreI32(&file[18], width);
    StoreI32(&file[22], height);
    // One plane at 24 bits per pixel.
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row order does not matter for a single colour, so rows are filled in storage order.
            uint8_t* p = &file[54 + uint32_t(y) * stride + uint32_t(x) * 3];
            // Pixels are stored as blue, green, red.
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    return file;
}

// The process's visible picture window, or nullptr after the timeout.
HWND WaitForPictureWindow(const RunningRuntime& run, DWORD timeoutMs = 15000) {
    // Polls every 20 ms and returns only a visible picture window.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
        for (HWND w : WindowsOf(run.ProcessId(), "PXN_SPLASHWINDOW"))
            if (::IsWindowVisible(w)) return w;
        ::Sleep(20);
    }
    return nullptr;
}

// Hidden windows count too, so false means the window was destroyed, not merely hidden.
bool PictureWindowExists(const RunningRuntime& run) { return !WindowsOf(run.ProcessId(), "PXN_SPLASHWINDOW").empty(); }

class PictureWindowTest : public testing::Test {
protected:
    void SetUp() override { RemoveRuntimeFolders(); }
    void TearDown() override { RemoveRuntimeFolders(); }

    // Checks that the picture window shows the picture, centred on the screen.
    static void ExpectPicture(HWND picture, int width, int height, COLORREF colour) {
        const RECT r = WindowBounds(picture);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
        // The window is centred on the full screen, not on the work area as the password dialog
        // is. For example, 64 x 48 on a 1024 x 768 screen gives left 480 and top 360.
        EXPECT_EQ(r.left, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        EXPECT_EQ(r.top, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);
        // The centre pixel shows the bitmap was actually drawn, not just that the window was
        // sized.
        EXPECT_EQ(ScreenPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), colour);
    }
    // The runtime's extraction folder with a trailing backslash, used to build the expected
    // not-found message.
    const std::string rt = TempFolder() + "Tsr_Rt\\";
};

TEST_F(PictureWindowTest, SplashShowsBeforeTheMovieAndCreditsAfterIt) {
    ProjectSettings s = CharacterSettings("AxE2ESplash");
    // A launcher word, a quoted name with a blank, and an option.
    s.SetSplashCommand("show.dll \"my splash.bmp\" -fade");
    s.SetSplashSeconds(3); // room to look at it on a busy machine
    s.SetCreditsCommand("credits.bmp");
    s.SetCreditsSeconds(3);
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie},
                          {"my splash.bmp", SolidBitmap(64, 48, RGB(200, 30, 60))},
                          {"credits.bmp", SolidBitmap(80, 20, RGB(20, 90, 250))}},
                         &s);
    RunningRuntime run(packed.Path());
    HWND splash = WaitForPictureWindow(run);
    ASSERT_TRUE(splash);
    EXPECT_FALSE(MainWindowShown(run));
    // Gives the window time to paint before its pixel is read.
    Pump(300);
    ExpectPicture(splash, 64, 48, RGB(200, 30, 60));
    ASSERT_TRUE(run.WaitForMainWindow());
    // By the time the movie window is up, the splash window has been destroyed.
    EXPECT_FALSE(PictureWindowExists(run));

    // Posting WM_USER + 12 to the main window brings up the credits picture, and the process then
    // exits on its own.
    for (HWND w : WindowsOf(run.ProcessId(), "T_AXEngine main")) ::PostMessageA(w, WM_USER + 12, 0, 0);
    HWND credits = WaitForPictureWindow(run);
    ASSERT_TRUE(credits);
    EXPECT_FALSE(MainWindowShown(run));
    Pump(300);
    ExpectPicture(credits, 80, 20, RGB(20, 90, 250));
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(PictureWindowTest, PictureThatCannotBeShownIsReportedAndTheMoviePlays) {
    // A valid 1 x 1 bitmap whose header then claims a width of 30000, far more than the file
    // holds.
    std::vector<uint8_t> absurd = SolidBitmap(1, 1, 0);
    StoreI32(&absurd[18], 30000);
    const struct {
        const char* what;
        std::vector<uint8_t> picture;
        std::string message;
    } cases[] = {
        {"missing", {}, "Splash Screen Image " + rt + "splash.bmp not found!"},
        {"not a bitmap", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "Bitmap image is not valid"},
        {"absurd size", absurd, "Bitmap image is too large"},
    };
    // Each case builds its own packed runtime, so no settings or files carry over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectSettings s = CharacterSettings("AxE2ESplash");
        s.SetSplashCommand("launcher splash.bmp");
        s.SetSplashSeconds(1);
        std::vector<PackedFile> files{{"movie.swf", TinyMovie(), kTagMainMovie}};
        // The missing case packs no picture, so the splash command names a file that was never
        // written.
        if (!c.picture.empty()) files.emplace_back("splash.bmp", c.picture);
        PackedRuntime packed(files, &s);
        RunningRuntime run(packed.Path());
        // The failure is reported in a message box, and once that is dismissed the movie starts
        // anyway.
        EXPECT_EQ(run.DismissMessageBox(), c.message);
        EXPECT_TRUE(run.WaitForMainWindow());
        EXPECT_FALSE(PictureWindowExists(run));
        EXPECT_EQ(run.Close(), 0u);
    }
}

class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        RemoveRuntimeFolders();
        settings_ = CharacterSettings("AxE2EProgress");
        settings_.SetShowProgress(1);
        settings_.SetProgressText("Unpacking the movie...");
        settings_.SetWindowCaption("Progress E2E");
        // A payload large enough to be written in several steps, listed for removal at exit.
        std::vector<uint8_t> large(6 << 20);
        // A fixed seed gives the same 6291456 bytes (6 << 20) on every run. Each byte is the top
        // byte of the next 32-bit linear congruential state, with unsigned overflow wrapping.
        uint32_t x = 12345;
        for (uint8_t& b : large) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
        packed_ = std::make_unique<PackedRuntime>(
            std::vector<PackedFile>{{"movie.swf", TinyMovie(), kTagMainMovie}, {"large.dat", large, "."}}, &settings_);
    }
    void TearDown() override { RemoveRuntimeFolders(); }

    static HWND WaitForProgressWindow(const RunningRuntime& run) {
        // Polls every 20 ms for about 15 s.
        for (DWORD waited = 0; waited <= 15000; waited += 20) {
            for (HWND w : WindowsOf(run.ProcessId(), "TfrmProgress"))
                if (::IsWindowVisible(w)) return w;
            ::Sleep(20);
        }
        return nullptr;
    }
    // The texts of a window's descendants.
    static std::vector<std::string> ChildTexts(HWND window) {
        std::vector<std::string> texts;
        // A static member of a local struct serves as the plain callback that EnumChildWindows
        // needs, and the vector travels through the LPARAM.
        struct Visit {
            static BOOL CALLBACK Child(HWND w, LPARAM p) {
                char text[256] = {};
                ::GetWindowTextA(w, text, sizeof text);
                reinterpret_cast<std::vector<std::string>*>(p)->push_back(text);
                // Returning TRUE keeps the enumeration going, which visits grandchildren as well
                // as children.
                return TRUE;
            }
        };
        ::EnumChildWindows(window, Visit::Child, reinterpret_cast<LPARAM>(&texts));
        return texts;
    }

    ProjectSettings settings_;
    std::unique_ptr<PackedRuntime> packed_;
};

TEST_F(ProgressTest, ShownWhilePayloadIsWrittenAndGoneAfterwards) {
    RunningRuntime run(packed_->Path());
    HWND progress = WaitForProgressWindow(run);
    ASSERT_TRUE(progress);
    EXPECT_FALSE(MainWindowShown(run));
    char caption[256] = {};
    ::GetWindowTextA(progress, caption, sizeof caption);
    EXPECT_STREQ(caption, "Progress E2E");
    // The message twice: in red, and under the cover in the normal colour.
    std::vector<std::string> texts = ChildTexts(progress);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unpacking the movie..."), 2);
    const RECT r = WindowBounds(progress);
    // Half the screen minus half the width, each rounded down on its own. A 301-wide window on a
    // 1024 screen must sit at 512 - 150 = 362, one more than (1024 - 301) / 2.
    EXPECT_EQ(r.left, ::GetSystemMetrics(SM_CXSCREEN) / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, ::GetSystemMetrics(SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2);

    ASSERT_TRUE(run.WaitForMainWindow());
    // Once the movie is up, the progress window is destroyed, not just hidden.
    EXPECT_TRUE(WindowsOf(run.ProcessId(), "TfrmProgress").empty());
    // The payload stays on disk while the movie runs.
    EXPECT_TRUE(FileExists(TempFolder() + "Tsr_Rt\\large.dat"));
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(ProgressTest, ClosingItStopsTheStartUpWithNothingShown) {
    RunningRuntime run(packed_->Path());
    HWND progress = WaitForProgressWindow(run);
    ASSERT_TRUE(progress);
    ::PostMessageA(progress, WM_CLOSE, 0, 0);
    // Closing the progress window stops start-up. The main window never appears, and the exit code
    // is still 0.
    EXPECT_FALSE(MainWindowShowsBeforeExit(run));
    EXPECT_EQ(run.WaitForExit(), 0u);
    // The files the pass wrote are removed as the program ends.
    EXPECT_FALSE(FileExists(TempFolder() + "Tsr_Rt\\large.dat"));
}

} // namespace
} // namespace ax::e2e
