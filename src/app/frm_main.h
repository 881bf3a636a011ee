#pragma once
// The main form: it owns everything that lives as long as the program and
// runs the start-up and shut-down steps in their order.
#include <windows.h>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "settings/user_switches.h"
#include "app/window_params.h"
#include "app/window_placement.h"
#include "base/unique_handle.h"
#include "desktop/lock_down.h"
#include "flashhost/flash_control.h"
#include "flashhost/global_stream.h"
#include "flashhost/movie_header.h"
#include "flashhost/player_system_calls.h"
#include "settings/registry_switch_store.h"
#include "windowstate/clone_windows.h"
#include "windowstate/window_states.h"
#include "menus/runtime_menus.h"
#include "media/sound_and_cursor.h"
#include "settings/setup_dialog.h"
#include "ui/frm_progress.h"
#include "ui/picture_window.h"
#include "payload/payload_files_win32.h"
#include "payload/payload_router.h"
#include "payload/runtime_folder.h"
#include "payload/settings_record.h"
#include "plugins/plugin_host.h"
#include "commands/fs_command_dispatcher.h"
#include "desktop/app_bar_win32.h"
#include "desktop/character_shell.h"
#include "desktop/desktop_bar.h"
#include "desktop/drag.h"
#include "desktop/movement_engine.h"
#include "devices/joystick_win32.h"
#include "window/frame_renderer.h"
#include "window/key_colour.h"
#include "window/message_router.h"
#include "skin/skin.h"

namespace ax {

inline constexpr char kMainWindowClass[] = "T_AXEngine main";
inline constexpr UINT kFlashInvalidated = WM_USER + 1;
inline constexpr UINT kCloseRequest = WM_USER + 12;
inline constexpr UINT kEmptyClipboard = WM_USER + 122;
inline constexpr UINT kMovieKeyRequest = WM_USER + 127;
inline constexpr UINT kWindowHandleQuery = WM_USER + 35;
inline constexpr UINT kPresenceProbe = WM_USER + 119;
inline constexpr UINT kAfterFirstPaint = WM_USER + 125;
inline constexpr UINT kMaximizedNoAction = WM_USER + 126;
inline constexpr UINT kSetupClosed = WM_APP + 1;
inline constexpr UINT_PTR kSetupTimerId = 1233;
// Every 20 ms from creation: the duties that poll.
inline constexpr UINT_PTR kPollingTimerId = 1234;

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
    UserSwitches Switches;
    // Flash variables set before the movie loads, in order.
    std::vector<std::pair<std::string, std::string>> FlashVariables;

private:
    // The window-parameter step: reads the session into memory and decides the styles.
    WindowStyles CreateParams();
    void RunMemoryPass();
    void CreateMainWindow(const WindowStyles& styles);
    void FormCreate();
    void CreateSteps();
    void PrepareRuntimeFolder();
    bool RunMainPass(); // false when the user closed the progress window
    void PublishEnvironment();
    void PlaceAtShow();
    void FormClose();
    PictureWindowContext PictureWindows();
    void FormDestroy();
    void RunPass(RouterMode mode, const std::string& extractPath, TfrmProgress* progress = nullptr);
    void RequestQuit(int code);
    bool CreateFlashControl();
    std::string RunInstallerPass();
    void SetUpFlashControl();
    void LoadAndSwitchWindowless();
    void ApplyQualityAndStart();
    void SetUpKeyColour();
    void PatchPlayerSystemCalls();
    void LoadUserSwitches();
    void SaveWindowPlacement();
    void SaveAndReloadMenuSwitches();
    void OpenSetup();
    void ApplySetupChoice(const UserSwitches& chosen);

    // Window procedure parts (frm_main_window.cpp).
    void Paint();
    void OnFlashInvalidated();
    void LayoutMovie(int32_t width, int32_t height, bool force);
    Rect MovieArea() const;
    void CloseRequest();
    // The form's own message handlers: what routing passes on.
    LRESULT StandardHandling(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void PollingTimerTimer();
    void StartDrag();
    void FormKeyDown(WPARAM key);
    // The desktop bar's share of the window messages.
    void DockAtShow();
    LRESULT DockMessage(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    CommandLine commandLine_;
    HWND window_ = nullptr;
    Win32PayloadFileSystem files_;
    GlobalStream movieStream_;
    PayloadRouter router_{files_, movieStream_};
    std::unique_ptr<TShockwaveFlash> flash_;
    std::unique_ptr<FrameRenderer> renderer_;
    PendingMoveState move_;
    std::unique_ptr<MessageRouter> messages_;
    std::unique_ptr<KeyColour> keyColour_;
    MovementState movement_;
    DragState dragState_;
    MovementEngine movementEngine_{movement_};
    WindowDrag drag_{dragState_, movement_};
    DesktopBarState barState_;
    DesktopBar bar_{barState_, Settings, Switches.AlwaysOnTop};
    std::unique_ptr<CharacterShell> shell_;
    std::unique_ptr<Win32AppBar> appBar_;
    std::unique_ptr<FSCommandDispatcher> commands_;
    std::unique_ptr<PlayerSystemCalls> systemCalls_;
    std::unique_ptr<WindowStates> states_;
    CloneWindows clones_;
    std::unique_ptr<RuntimeMenus> menus_;
    std::unique_ptr<SoundAndCursor> sound_;
    std::unique_ptr<SetupDialog> setup_;
    std::unique_ptr<JoystickShell> joystick_;
    std::unique_ptr<DisplayModeSwitch> displayModes_;
    std::unique_ptr<TSkin> skin_;
    std::unique_ptr<PluginHost> plugins_;
    int monitorIndex_ = -1;
    bool maximizeAtShow_ = false;
    LockDown lockDown_{Settings, Switches};
    bool playerIs6OrNewer_ = false;
    bool formShown_ = false;
    bool moveTimerStarted_ = false;
    uint32_t pollingTicks_ = 0;
    bool dragEndedBeforeRelease_ = false;
    Size lastLayout_;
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
    std::string memoryPassError_; // why the session could not be read, shown once
};

} // namespace ax
