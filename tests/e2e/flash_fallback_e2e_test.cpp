// Runs in a Wine prefix where no Flash control is registered: what a user of
// today's Windows meets first.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include "base/file_system.h"
#include "payload/payload_router.h"
#include "runtime_harness.h"

namespace ax::e2e {
namespace {

// Registry class key of the control the runtime looks for and the packed installer registers.
constexpr char kFlashClassKey[] = "CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
// The runtime fills in the %d, and these tests expect it to read 8.
constexpr char kPrompt[] = "Flash %d is missing. Install it?";

// What an earlier run's installation left registered, gone again.
void ForgetInstalledControl() {
    ::SHDeleteKeyA(HKEY_CLASSES_ROOT, kFlashClassKey);
    ::SHDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + kFlashClassKey).c_str());
}

class FlashFallbackTest : public testing::Test {
protected:
    void SetUp() override {
        // Clearing both the class-root key and the per-user key first means each test starts with
        // no control, even after the installing test has run.
        ForgetInstalledControl();
        RemoveRuntimeFolders();
    }
    void TearDown() override { RemoveRuntimeFolders(); }

    // Plain settings without CharacterSettings. Only the installer offer differs between tests.
    static ProjectSettings Settings(bool offerInstaller) {
        ProjectSettings s;
        s.SetInstanceName("AxE2EFallback");
        s.SetOpaqueWindow(1);
        s.SetOfferPackedInstaller(offerInstaller ? 1 : 0);
        s.SetInstallerPrompt(kPrompt);
        return s;
    }
    // The installer is the one built alongside the tests, tagged so the runtime treats it as the
    // fallback installer.
    static std::vector<PackedFile> WithInstaller() {
        return {{"movie.swf", TinyMovie(), kTagMainMovie},
                {"axflashsetup.exe", ReadWholeFile(AX_FLASH_INSTALLER_EXE), kTagFlashInstaller}};
    }
};

TEST_F(FlashFallbackTest, WithoutAnOfferTheUserIsToldWhatIsMissing) {
    ProjectSettings s = Settings(false);
    PackedRuntime packed({{"movie.swf", TinyMovie(), kTagMainMovie}}, &s);
    RunningRuntime run(packed.Path());
    const std::string text = run.DismissMessageBox();
    EXPECT_NE(text.find("Flash Player ActiveX control"), std::string::npos) << text;
    // Exit code 3 ends a run without the control, both here and when the offer is cancelled.
    EXPECT_EQ(run.WaitForExit(), 3u);
}

TEST_F(FlashFallbackTest, DamagedSessionIsReportedRatherThanTheMissingControl) {
    ProjectSettings s = Settings(true);
    PackedRuntime packed(WithInstaller(), &s);
    std::vector<uint8_t> bytes = ReadWholeFile(packed.Path());
    // Flipping one bit 100 bytes past the plain runtime's size damages the packed data, and that
    // damage must be reported before the missing control is.
    bytes[ReadWholeFile(AX_RUNTIME_EXE).size() + 100] ^= 0x40; // the settings file's header
    WriteFileBytes(packed.Path(), bytes);
    RunningRuntime run(packed.Path());
    EXPECT_EQ(run.DismissMessageBox(), "File prefix format error on extract from " + packed.Path());
    // Exit code 2 marks the damaged package, distinct from the 3 of a missing control.
    EXPECT_EQ(run.WaitForExit(), 2u);
}

TEST_F(FlashFallbackTest, CancelLeavesTheMachineAsItWas) {
    ProjectSettings s = Settings(true);
    PackedRuntime packed(WithInstaller(), &s);
    RunningRuntime run(packed.Path());
    EXPECT_EQ(run.DismissMessageBox(15000, IDCANCEL), "Flash 8 is missing. Install it?");
    EXPECT_EQ(run.WaitForExit(), 3u);
    HKEY key = nullptr;
    // Cancelling must leave no registration behind.
    EXPECT_NE(::RegOpenKeyExA(HKEY_CLASSES_ROOT, kFlashClassKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Last: afterwards the control is installed in this prefix.
TEST_F(FlashFallbackTest, YesInstallsTheControlAndTheMoviePlays) {
    ProjectSettings s = Settings(true);
    PackedRuntime packed(WithInstaller(), &s);
    RunningRuntime run(packed.Path());
    EXPECT_EQ(run.DismissMessageBox(), "Flash 8 is missing. Install it?");
    // Allows 60 s, since the installer runs before the movie. On failure, the message shows the
    // exit code without waiting.
    HWND main = run.WaitForMainWindow(60000);
    ASSERT_TRUE(main) << "exit code " << run.WaitForExit(0);
    // The main window must answer this registered message with a fixed value, showing the
    // runtime's own window is running.
    EXPECT_EQ(::SendMessageA(main, ::RegisterWindowMessageA("HalvardSRunnerSvrMessage"), 0, 0), 0x4E455841);
    EXPECT_EQ(run.Close(), 0u);
    // The installer ran from the temp folder and registered the control for this user.
    EXPECT_TRUE(FileExists(TempFolder() + "axflashsetup.exe"));
    HKEY key = nullptr;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + kFlashClassKey).c_str(), 0,
                              KEY_READ, &key),
              ERROR_SUCCESS);
    if (key) ::RegCloseKey(key);
}

} // namespace
} // namespace ax::e2e
