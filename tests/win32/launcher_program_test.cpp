// Launcher programs of the splash and credits commands, started from a
// runtime folder whose path holds a blank.
#include <gtest/gtest.h>

#include <string>

#include "base/unique_handle.h"
#include "ui/picture_window.h"

namespace ax {
namespace {

std::string TempFolder() {
    char buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 300; ++i) {
        if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(50);
    }
    return false;
}

TEST(LauncherProgram, StartsOnlyProgramsAndNeverAnotherOneAtABlank) {
    const std::string folder = TempFolder() + "ax launcher\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_TRUE(::CopyFileA((std::string(system) + "\\cmd.exe").c_str(), (folder + "tool.exe").c_str(), FALSE));
    // A program named like the folder's first word must not be the one started.
    const std::string decoy = TempFolder() + "ax.exe";
    ASSERT_TRUE(::CopyFileA((std::string(system) + "\\cmd.exe").c_str(), decoy.c_str(), FALSE));

    const std::string marker = folder + "started.txt";
    ::DeleteFileA(marker.c_str());
    // Nothing but programs is started here.
    StartLauncherProgram(folder, "picture.bmp /c echo no>\"" + marker + "\"");
    StartLauncherProgram(folder, "TOOL.EXE /c echo yes>\"" + marker + "\"");
    ASSERT_TRUE(WaitForFile(marker));
    ::Sleep(200); // let the program finish writing
    char text[16] = {};
    UniqueFile file(::CreateFileA(marker.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD read = 0;
    if (file) ::ReadFile(file.get(), text, sizeof text - 1, &read, nullptr);
    file.reset();
    EXPECT_EQ(std::string(text).substr(0, 3), "yes");

    ::DeleteFileA(marker.c_str());
    ::DeleteFileA((folder + "tool.exe").c_str());
    ::RemoveDirectoryA(folder.c_str());
    ::DeleteFileA(decoy.c_str());
}

} // namespace
} // namespace ax
