#pragma once
// The main form: it owns everything that lives as long as the program and
// runs the start-up and shut-down steps in their order.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/window_params.h"
#include "app/window_placement.h"
#include "base/unique_handle.h"
#include "flashhost/movie_header.h"
#include "payload/payload_files_win32.h"
#include "payload/payload_router.h"
#include "payload/runtime_folder.h"
#include "payload/settings_record.h"

namespace ax {

inline constexpr char kMainWindowClass[] = "T_AXEngine main";
inline constexpr UINT kCloseRequest = WM_USER + 12;
inline constexpr UINT_PTR kMoveTimerId = 1231;
inline constexpr UINT kMoveTimerMs = 40;

enum QuitCode { kQuitSettingsTooShort = 1, kQuitSessionDamaged = 2, kQuitNoFlashPlayer = 3 };

class TfrmMain {
public:
    // Reads the session into memory, decides the window styles, creates the
    // window and runs the create step.
    TfrmMain(HINSTANCE instance, CommandLine commandLine);
    // The destroy step.
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // Shows the window and runs the show step.
    void Show();
    void FormShow();

    HWND Handle() const { return window_; }
    // A quit request made during start-up; it takes effect when the message
    // loop starts, so that error boxes shown meanwhile stay up.
    int PendingQuitCode() const { return pendingQuitCode_; }

    bool StartupFailed = false;
    bool StartAbandoned = false;
    bool ConfigureMode = false;
    bool Closing = false;
    bool Destroying = false;
    bool StartupComplete = false;

    ProjectSettings Settings;
    // Flash variables set before the movie loads, in order.
    std::vector<std::pair<std::string, std::string>> FlashVariables;

private:
    // The window-parameter step; false when the window must not be created.
    bool CreateParams(WindowStyles& styles);
    void RunMemoryPass();
    void CreateMainWindow(const WindowStyles& styles);
    void FormCreate();
    void CreateSteps();
    void PrepareRuntimeFolder();
    void RunMainPass();
    void PublishEnvironment();
    void PlaceAtShow();
    void FormClose();
    void FormDestroy();
    void RunPass(RouterMode mode, const std::string& extractPath);
    void RequestQuit(int code);

    static LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    CommandLine commandLine_;
    HWND window_ = nullptr;
    Win32PayloadFileSystem files_;
    PayloadRouter router_{files_};
    MovieHeader movieHeader_;
    float frameRate_ = kDefaultFrameRate;
    Rect monitorRect_;
    Rect workAreaRect_;
    UniqueKernelHandle applicationMutex_;
    UniqueKernelHandle folderMutex_;
    RuntimeFolder runtimeFolder_;
    std::string initialDir_;
    bool useStartFolder_ = false;
    bool cursorHidden_ = false;
    int pendingQuitCode_ = -1;
};

} // namespace ax
