#include <gtest/gtest.h>

#include "payload/payload_router.h"
#include "runtime_harness.h"
#include "ui/password_digest.h"

namespace ax::e2e {
namespace {

constexpr char kDialogClass[] = "#32770";

// A visible dialog of the process with the given caption, or nullptr.
HWND WaitForDialog(const RunningRuntime& run, const std::string& caption, DWORD timeoutMs = 15000) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 50) {
        for (HWND w : WindowsOf(run.ProcessId(), kDialogClass)) {
            char text[256] = {};
            ::GetWindowTextA(w, text, sizeof text);
            if (::IsWindowVisible(w) && caption == text) return w;
        }
        ::Sleep(50);
    }
    return nullptr;
}

bool MainWindowShown(const RunningRuntime& run) {
    for (HWND w : WindowsOf(run.ProcessId(), "T_AXEngine main"))
        if (::IsWindowVisible(w)) return true;
    return false;
}

class PasswordTest : public testing::Test {
protected:
    void SetUp() override {
        RemoveRuntimeFolders();
        settings_ = CharacterSettings("AxE2EPassword");
        settings_.SetPasswordRequired(1);
        settings_.SetPasswordDigest(Digest("open sesame"));
        settings_.SetPasswordDialogCaption("Locked movie");
        settings_.SetPasswordPrompt("Type the word:");
        settings_.SetWrongPasswordText("That was not it.");
        packed_ = std::make_unique<PackedRuntime>(std::vector<PackedFile>{{"movie.swf", TinyMovie(), kTagMainMovie}},
                                                  &settings_);
    }
    void TearDown() override { RemoveRuntimeFolders(); }

    // Types an entry into the dialog's field and confirms it with OK.
    static void Enter(HWND dialog, const char* entry) {
        ::SendMessageA(::GetDlgItem(dialog, 101), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(entry));
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 102)));
    }

    ProjectSettings settings_;
    std::unique_ptr<PackedRuntime> packed_;
};

TEST_F(PasswordTest, DialogComesFirstAndTheRightEntryPlays) {
    RunningRuntime run(packed_->Path());
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(MainWindowShown(run));
    char prompt[256] = {};
    ::GetDlgItemTextA(dialog, 4, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "Type the word:");
    // Surrounding blanks do not count.
    Enter(dialog, "  open sesame ");
    EXPECT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PasswordTest, EnterInTheFieldConfirms) {
    RunningRuntime run(packed_->Path());
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    HWND field = ::GetDlgItem(dialog, 101);
    ::SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("open sesame"));
    ::PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageA(field, WM_CHAR, '\r', 0x001C0001);
    EXPECT_TRUE(run.WaitForMainWindow());
    EXPECT_EQ(run.Close(), 0u);
}

TEST_F(PasswordTest, ThreeWrongEntriesEndWithNothingShown) {
    RunningRuntime run(packed_->Path());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        HWND dialog = WaitForDialog(run, "Locked movie");
        ASSERT_TRUE(dialog);
        Enter(dialog, "open sesame!");
        EXPECT_EQ(run.DismissMessageBox(), "That was not it.");
        EXPECT_FALSE(MainWindowShown(run));
    }
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(FolderExists(TempFolder() + "Tsr_Rt"));
}

TEST_F(PasswordTest, CancelEndsWithNothingShown) {
    RunningRuntime run(packed_->Path());
    HWND dialog = WaitForDialog(run, "Locked movie");
    ASSERT_TRUE(dialog);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), LPARAM(::GetDlgItem(dialog, 103)));
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(FolderExists(TempFolder() + "Tsr_Rt"));
}

} // namespace
} // namespace ax::e2e
