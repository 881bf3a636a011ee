#pragma once
// Builds packed copies of the runtime, starts them as a user would and
// observes them from outside: windows, message boxes, files, the process's
// environment and current folder.
#include <windows.h>

#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "payload/settings_record.h"

namespace ax::e2e {

struct PackedFile {
    PackedFile(std::string name, std::vector<uint8_t> data, std::string tag = "")
        : name(std::move(name)), data(std::move(data)), tag(std::move(tag)) {}
    std::string name;
    std::vector<uint8_t> data;
    std::string tag;
};

// A borderless layered character at (200, 150), playing, with mouse and keys
// on: what most window tests start from.
ProjectSettings CharacterSettings(const std::string& instanceName);

// A small valid movie of the given size in pixels.
std::vector<uint8_t> TinyMovie(int width = 100, int height = 80);
// A 100 x 80 movie painted all over in one green (40, 160, 90), so that the
// window keeps the movie's size and every pixel of it shows.
std::vector<uint8_t> PaintedMovie();

// A copy of the runtime with a session appended, in a fresh folder that is
// removed afterwards. Without `settings` no settings file is packed.
class PackedRuntime {
public:
    PackedRuntime(const std::vector<PackedFile>& files, const ProjectSettings* settings,
                  const std::string& exeName = "character.exe");
    // The runtime as built, with no session at all.
    static PackedRuntime Bare();
    ~PackedRuntime();
    PackedRuntime(PackedRuntime&&) = default;

    const std::string& Folder() const { return folder_; }
    const std::string& Path() const { return path_; }

private:
    PackedRuntime() = default;
    std::string folder_;
    std::string path_;
};

class RunningRuntime {
public:
    explicit RunningRuntime(const std::string& exePath, const std::string& arguments = "");
    ~RunningRuntime(); // ends the process if it still runs
    RunningRuntime(const RunningRuntime&) = delete;
    RunningRuntime& operator=(const RunningRuntime&) = delete;

    DWORD ProcessId() const { return processId_; }
    // The main window ("T_AXEngine main") once it is shown, or nullptr after the timeout.
    HWND WaitForMainWindow(DWORD timeoutMs = 15000);
    // The text of a message box the process shows; the box is dismissed with
    // the given button.
    std::string DismissMessageBox(DWORD timeoutMs = 15000, int button = IDOK);
    // Exit code, or STILL_ACTIVE after the timeout.
    DWORD WaitForExit(DWORD timeoutMs = 15000);
    // Asks the main window to close (WM_USER+12) and waits for the exit.
    DWORD Close();

    std::string CurrentDirectory() const;
    std::string Environment(const std::string& name) const;

private:
    UniqueKernelHandle process_;
    DWORD processId_ = 0;
};

// Runs this thread's messages for `ms` milliseconds.
void Pump(DWORD ms);
// What the screen shows at a point, read through a copy of the screen as a
// user's screenshot would be.
COLORREF ScreenPixel(int x, int y);
// The screen's pixels in a rectangle, rows from the top, in one copy.
std::vector<COLORREF> ScreenPixels(const RECT& area);
// Whether two colours are the same but for what blending and the screen's
// depth change (under 12 per channel).
bool Near(COLORREF a, COLORREF b);
RECT WindowBounds(HWND window);
std::string WindowCaption(HWND window);
// Waits until the window's caption holds `part`; false after about six seconds.
bool WaitForCaption(HWND window, const std::string& part);

// A plain window of the test in one colour: a desktop behind the runtime's
// window, or a window for a character to stand on.
class PlainWindow {
public:
    PlainWindow(const RECT& bounds, COLORREF colour, bool atBottom);
    HWND get() const { return window_.get(); }

private:
    UniqueGdiObject brush_; // outlives the window whose class paints with it
    UniqueWindow window_;
};

// Windows of a process with a given class name.
std::vector<HWND> WindowsOf(DWORD processId, const std::string& className);

std::string TempFolder(); // with its trailing "\"
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
void RemoveTree(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Removes runtime folders left by earlier tests.
void RemoveRuntimeFolders();

} // namespace ax::e2e
