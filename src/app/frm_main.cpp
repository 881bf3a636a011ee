/*
 * Builds and runs the program's main form: its constructor reads the embedded session into memory,
 * decides the window styles from the settings, creates the window and runs the create steps, while
 * Show, the close step and the destructor run the later stages. The create steps run in a fixed
 * order: Flash control, runtime folder, player objects, main extraction pass, plugins, movie load.
 * The pieces share state through the form (settings, switches, the router, the movie header,
 * monitor rectangles), and each context handed to a helper is a set of lambdas that call back into
 * the form. Start-up failures set StartupFailed or StartAbandoned and record a quit code that the
 * message loop acts on later.
 */
#include "app/frm_main.h"

#include "app/instance_guard.h"
#include "app/process_state.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/system_text.h"
#include "flashhost/flash_player_fallback.h"
#include "payload/orv_exe_appender.h"
#include "plugins/launcher.h"
#include "plugins/plugin_abi.h"
#include "ui/frm_progress.h"
#include "ui/password_dialog.h"
#include "ui/picture_window.h"
#include "window/gdi_interception.h"
#include "window/main_window_rules.h"

namespace ax {
namespace {

// These constants have to match the Win32 values, because the styles that DecideWindowStyles
// computes from them go straight to CreateWindowExA.
static_assert(style::kPopup == WS_POPUP && style::kCaption == WS_CAPTION && style::kBorder == WS_BORDER &&
              style::kSysMenu == WS_SYSMENU && style::kThickFrame == WS_THICKFRAME &&
              style::kMinimizeBox == WS_MINIMIZEBOX && style::kMaximizeBox == WS_MAXIMIZEBOX &&
              style::kExToolWindow == WS_EX_TOOLWINDOW && style::kExLayered == WS_EX_LAYERED);

std::string CurrentFolder() { return SystemText(::GetCurrentDirectoryA); }

// Returns true when the attributes cannot be read (a missing file or any other failure), when the
// path is a folder, or when both 32-bit halves of the size are zero.
bool FileEmptyOrMissing(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return true;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0);
}

} // namespace

// CreateParams has to run before the window exists, because the window styles depend on settings
// that only the memory pass delivers. Only that step and the window creation are guarded here;
// FormCreate catches its own errors.
TfrmMain::TfrmMain(HINSTANCE instance, CommandLine commandLine)
    : instance_(instance), commandLine_(std::move(commandLine)) {
    try {
        CreateMainWindow(CreateParams());
    } catch (const std::exception& e) {
        // Without a window the program ends as its message loop starts, with
        // the code of an abandoned window creation.
        ShowExceptionBox(e.what());
        // The quit code asked for here has no effect if the memory pass already recorded one,
        // because the first request wins.
        StartupFailed = true;
        RequestQuit(kQuitSettingsTooShort);
        return;
    }
    FormCreate();
}

// The destroy step runs while the window still exists, so that its timer can be killed and the
// cleanup that follows still has a handle.
TfrmMain::~TfrmMain() {
    FormDestroy();
    if (window_) ::DestroyWindow(window_);
}

// ---- Window-parameter step ----

WindowStyles TfrmMain::CreateParams() {
    // The movie stream starts with 8 zero bytes. The movie header is later read from offset 8, and
    // only when the stream holds at least 8 bytes.
    const uint8_t reserved[8] = {};
    movieStream_.Write(reserved);
    // A failed memory pass does not stop this step: the settings are then loaded from whatever
    // bytes the pass delivered, padded with zeros.
    RunMemoryPass();
    // A short or missing settings block reads as zeros.
    auto& settingsBytes = router_.settingsStream.data;
    while (settingsBytes.size() < kSettingsRecordSize) settingsBytes.resize(settingsBytes.size() + 8, 0);
    // The buffer grows in steps of 8, so it can end up to 7 bytes longer than the record; a block
    // of 3 bytes, for example, grows through 11, 19 and so on.
    Settings = ProjectSettings::Load(settingsBytes);
    return DecideWindowStyles(Settings, LayeredAvailable);
}

// The error is kept, not rethrown. It is reported only if the Flash control cannot be created
// later, and the quit code 2 is recorded now.
void TfrmMain::RunMemoryPass() {
    try {
        RunPass(RouterMode::MemoryPass, "");
    } catch (const std::exception& e) {
        StartupFailed = true;
        RequestQuit(kQuitSessionDamaged);
        memoryPassError_ = e.what();
    }
}

// Only the first request counts. For example, a damaged session (2) that is followed by a failed
// window creation (1) still quits with 2.
void TfrmMain::RequestQuit(int code) {
    if (pendingQuitCode_ < 0) pendingQuitCode_ = code;
}

// The router's mode is set before extraction, so that the handler sends each extracted file
// wherever this pass wants it. Every pass uses a fresh reader on the same session name, and a
// progress window is connected only when one is given.
void TfrmMain::RunPass(RouterMode mode, const std::string& extractPath, TfrmProgress* progress) {
    router_.mode = mode;
    TOrvExeAppender reader;
    reader.ExtractPath = extractPath;
    reader.OnExtractFile = router_.Handler();
    if (progress) progress->Connect(reader);
    reader.Extract(kRuntimeSessionName);
}

void TfrmMain::CreateMainWindow(const WindowStyles& styles) {
    WNDCLASSA wc{};
    // With a null background brush the system never erases the window, so every pixel comes from
    // the form's own painting.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProcThunk;
    wc.hInstance = instance_;
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    wc.hIcon = ::LoadIconA(instance_, "MAINICON");
    wc.lpszClassName = kMainWindowClass;
    ::RegisterClassA(&wc);
    // The 320×240 size is only provisional, since PlaceAtShow sets the real position and size.
    // Passing this as the creation parameter lets WindowProcThunk find the form.
    window_ = ::CreateWindowExA(styles.exStyle, kMainWindowClass, "", styles.style, 0, 0, 320, 240, nullptr, nullptr,
                                instance_, this);
    // This is caught in the constructor, which then records the quit code 1.
    if (!window_) throw Error("Error creating window");
    // The router exists only once the window does. Its callbacks capture this, and Movie returns
    // null until the Flash control has been created.
    messages_ = std::make_unique<MessageRouter>(window_, Switches, Settings);
    messages_->Movie = [this] { return flash_ ? flash_->WindowlessObject() : nullptr; };
    messages_->OnMovieRightButtonDown = [this] { flash_->SetMenu(true); };
    messages_->StandardHandling = [this](UINT m, WPARAM w, LPARAM l) { return StandardHandling(m, w, l); };
    messages_->OnLeftButtonDown = [this] { StartDrag(); };
    messages_->OnLeftButtonUp = [this] {
        // The release ends the drag here rather than at the next tick, so that
        // docking does not take the window for a bar dragged off its edge. The
        // tick may have ended it already: that drag counts too.
        const bool dragged = dragState_.DragArmed || dragEndedBeforeRelease_;
        dragEndedBeforeRelease_ = false;
        if (dragState_.DragArmed) drag_.End(*shell_);
        // Docking follows only when a drag really happened, a dock flag is set, docking is active
        // and the app bar exists; any other release ends here.
        if (!dragged || !AnyDockFlag(Settings) || !barState_.DockActive || !appBar_) return;
        // The drag's last step may still wait for its frame, and a layered
        // window's move may be announced late: the bar docks from where the
        // user let go.
        renderer_->CarryOutPendingMove();
        bar_.ProposeFromHere(*appBar_);
        bar_.CommitDockEdge(*appBar_);
    };
    // A drag can be cancelled before SetUpFlashControl has created shell_, so a null shell is
    // checked for here.
    messages_->OnCancelDrag = [this] {
        if (dragState_.DragArmed && shell_) drag_.End(*shell_);
    };
}

// ---- Create step ----

void TfrmMain::FormCreate() {
    // Errors that reach this point are only shown in a box. Whether start-up counts as failed
    // depends on the flags set before the throw, as in the damaged-session case.
    try {
        CreateSteps();
    } catch (const std::exception& e) {
        ShowExceptionBox(e.what());
    }
}

void TfrmMain::CreateSteps() {
    ::SetTimer(window_, kPollingTimerId, 20, nullptr);
    router_.ClearMainPassLists();
    StartAbandoned = false;
    // Docking and a kept aspect ratio do not go together: any dock flag switches the ratio off.
    if (AnyDockFlag(Settings)) Settings.SetKeepAspectRatio(0);

    // If another instance runs, the steps stop at once with StartAbandoned set and no quit code
    // requested here.
    if (Settings.SingleInstance() == 1 && AnotherInstanceRuns(Settings.InstanceName())) {
        StartAbandoned = true;
        return;
    }

    // Besides returning the index, this fills monitorRect_ and workAreaRect_, which the placement,
    // layout and shell objects read later.
    monitorIndex_ = SelectStartMonitor(Settings, commandLine_.MonitorChoice(), window_, monitorRect_, workAreaRect_);
    if (Settings.MonitorMode() == 2) clones_.Create(EnumerateMonitors(), monitorIndex_, RGB(0, 0, 0));

    ::SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ConfigureMode = commandLine_.IsConfigureMode();
    // The mutex is created with the instance name and owned from the start, and the destroy step
    // releases it.
    applicationMutex_.reset(::CreateMutexA(nullptr, TRUE, Settings.InstanceName().c_str()));
    // This clears a failure flag that the memory pass may have set. The memory-pass error text is
    // still kept in memoryPassError_.
    StartupFailed = false;
    PasswordDialogPrompter password(window_, Settings);
    // A failed or refused password abandons the start, and the block that follows then marks it as
    // failed.
    if (!PasswordStep(Settings, password)) StartAbandoned = true;
    // Place of the joystick switches.

    if (StartAbandoned) {
        StartupFailed = true;
        return;
    }
    // The cursor is hidden only for the value 1, and the destroy step shows it again.
    cursorHidden_ = Settings.HideMouseCursor() == 1;
    ::ShowCursor(cursorHidden_ ? FALSE : TRUE);

    ApplicationTitle = Settings.WindowCaption();
    ::SetWindowTextA(window_, ApplicationTitle.c_str());
    movement_ = InitialMovement(Settings);

    // The 8 reserved bytes are skipped. Without them the default header stays, and so does the
    // frame rate derived from it.
    if (movieStream_.Size() >= 8) {
        GlobalLockGuard movie(movieStream_.Handle());
        movieHeader_ = ReadMovieHeader({movie.data() + 8, movieStream_.Size() - 8});
    }
    frameRate_ = MovieFrameRate(movieHeader_);

    // A false result also covers a player that exists but is older than the movie.
    if (!CreateFlashControl()) {
        flash_->Destroy();
        // A damaged session is the reason to report; no installer can come out of it.
        if (!memoryPassError_.empty()) {
            StartupFailed = true;
            throw Error(memoryPassError_);
        }
        // The fallback is given two callbacks: one retries creating the control, the other runs
        // the installer pass and returns the extracted installer's path.
        FlashPlayerFallback(window_, Settings, movieHeader_.Version,
                            {[this] { return CreateFlashControl(); }, [this] { return RunInstallerPass(); }})
            .Run();
        // A control the repeated check created stays in use even when it is still too old.
        if (!flash_->Exists()) {
            StartupFailed = true;
            RequestQuit(kQuitNoFlashPlayer);
            return;
        }
    }
    // The patch needs a live control and the window. Its menu and key callbacks check for menus_
    // and messages_, because menus_ is only created in SetUpFlashControl.
    PatchPlayerSystemCalls();
    if (Settings.StayOnTop())
        ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The runtime folder has to exist before the player system calls learn its path and before the
    // player objects are built.
    PrepareRuntimeFolder();
    systemCalls_->SetRuntimeFolder(runtimeFolder_.path);
    SetUpFlashControl();
    // A progress window closed by the user stops the start-up once the pass is over.
    if (!RunMainPass()) {
        StartAbandoned = true;
        return;
    }
    // Plugins are created only after the main pass, because PrepareSatelliteTools reads what that
    // pass left in the router.
    plugins_ = std::make_unique<PluginHost>(
        PluginHostContext{window_, *flash_, runtimeFolder_.path, [this] { return states_->FullScreenState(); },
                          [this] { commands_->State.CustomMenu.clear(); }});
    plugins_->PrepareSatelliteTools(router_);
    // The switches are loaded before plugins, start-up registration, mute and topmost are applied,
    // because all of these read Switches.
    LoadUserSwitches();
    // In configure mode no plugins are loaded, but the destroy step still calls UnloadPlugins.
    if (!ConfigureMode) plugins_->LoadPlugins(Settings);
    commands_->CallPluginCommandHandlers = [this](std::string& sub) {
        return plugins_->CallPluginCommandHandlers(sub);
    };
    states_->RunAtStartup(Switches.WindowsStartup == 1);
    sound_->ApplyMute();
    if (Switches.AlwaysOnTop == 1)
        ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lockDown_.SendKeyToMovie = [this](UINT m, WPARAM k, LPARAM l) { shell_->SendKeyToMovie(m, k, l); };
    // The hook library path comes from the main pass. The last argument tells lock-down whether
    // the system is one of the Win9x family.
    lockDown_.StartLockDown(window_, router_.hookLibraryPath, runtimeFolder_.instanceSuffix,
                            Os.win95 || Os.win98 || Os.otherWin9x);

    if (!StartAbandoned) {
        // In configure mode the window is parked at −32000, −32000, and the movie is neither
        // loaded nor started.
        if (ConfigureMode) {
            ::SetWindowPos(window_, nullptr, -32000, -32000, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            flash_->OnFSCommand = [this](const std::string& command, const std::string& args) {
                commands_->OnFSCommand(command, args);
            };
            // The splash pictures come before the movie is loaded and started.
            Splash(PictureWindows());
            LoadAndSwitchWindowless();
            ApplyQualityAndStart();
            if (auto command = BeforeShowCommand(Settings.StartupCommands())) plugins_->RunLauncher(window_, *command);
        }
    }
    // The environment is published in configure mode too, so child processes started later inherit
    // the values.
    PublishEnvironment();
    if (appBar_) bar_.InitDocking(*appBar_);
    StartupComplete = true;
    plugins_->NotifyPlugins(AX_EXPORT_BEFORE_SHOW);
}

// On a retry the existing control object is reused, not rebuilt. The high 16 bits of FlashVersion
// are compared with the movie's version: 0x00090000 >> 16 gives 9, so a version-10 movie is
// refused.
bool TfrmMain::CreateFlashControl() {
    if (!flash_) flash_ = std::make_unique<TShockwaveFlash>(window_);
    // A player older than the movie cannot play it.
    return flash_->Create() && (flash_->FlashVersion() >> 16) >= movieHeader_.Version;
}

void TfrmMain::PatchPlayerSystemCalls() {
    systemCalls_ = std::make_unique<PlayerSystemCalls>(PlayerSystemCallsContext{
        window_, Settings, [this](int key) { return messages_ && messages_->KeyDownSet.test(size_t(key)); },
        [this] { return !router_.cursorFilePath.empty(); },
        [this] {
            RuntimeMenuState state;
            state.alwaysOnTop = Switches.AlwaysOnTop == 1;
            state.maximizedOrFullScreen = ::IsZoomed(window_) != FALSE;
            return state;
        },
        [this](const std::string& caption) {
            if (menus_) menus_->MenuItemChosen(caption);
        }});
    systemCalls_->Patch();
}

// The path is cleared first, so an empty result means the pass produced no installer.
std::string TfrmMain::RunInstallerPass() {
    router_.systemTempFolder = SystemTempFolder();
    router_.installerPath.clear();
    RunPass(RouterMode::InstallerPass, "");
    return router_.installerPath;
}

void TfrmMain::SetUpFlashControl() {
    // The control starts transparent and at least 1×1: a header that gives a width of 0 activates
    // it 1 pixel wide.
    flash_->SetWMode(L"Transparent");
    flash_->Activate({0, 0, std::max(movieHeader_.MovieWidth(), 1), std::max(movieHeader_.MovieHeight(), 1)});
    SetUpKeyColour();
    // The creation order matters: renderer before states (the layout lambda uses it), states
    // before skin and shell, shell before commands and the app bar, and commands before display
    // modes and menus, which hold its State.
    renderer_ = std::make_unique<FrameRenderer>(window_, *flash_, move_);
    WindowStatesContext states{window_, *flash_, Settings, Switches, monitorRect_, workAreaRect_, {}, {}, {}, {}, {},
                               {}, {}};
    states.layout = [this](int32_t width, int32_t height) {
        LayoutMovie(width, height, true);
        renderer_->CreateFrameBuffer();
    };
    states.saveAndReloadSwitches = [this] { SaveAndReloadMenuSwitches(); };
    states.showTrayMenu = [this] { menus_->ShowTrayMenu(); };
    states.mayCloseOnDeactivate = [this] { return formShown_ && !Closing; };
    states.destroying = [this] { return Destroying; };
    states.menuUp = [this] { return messages_->MenuUp; };
    states.frameActive = [this] { return skin_ && skin_->FrameActive(); };
    states_ = std::make_unique<WindowStates>(std::move(states));
    skin_ = std::make_unique<TSkin>(SkinContext{window_, Settings, Switches, [this] { return states_->FullScreenState(); },
                                                [this] { states_->Minimize(); },
                                                [this] { states_->MaximizeOrRestore(); }});
    states_->MonitorIndex = monitorIndex_;
    messages_->MouseShift = [this] { return states_->FullScreenMouseShift(); };
    sound_ = std::make_unique<SoundAndCursor>(
        SoundContext{window_, Settings, Switches, router_.audioFilePath, [this] { SaveAndReloadMenuSwitches(); }});
    shell_ = std::make_unique<CharacterShell>(
        CharacterShellContext{window_, *flash_, *renderer_, *states_, Switches, Settings, monitorRect_, workAreaRect_,
                              playerIs6OrNewer_, [this] { CloseRequest(); }, [this] { return lockDown_.DdeNames(); }});
    commands_ = std::make_unique<FSCommandDispatcher>(*shell_, Settings, Switches, movement_, dragState_, barState_);
    commands_->State.Joy1Off = Settings.Joystick1Disabled() != 0;
    commands_->State.Joy2Off = Settings.Joystick2Disabled() != 0;
    displayModes_ = std::make_unique<DisplayModeSwitch>(window_, Settings, commands_->State.CustomMode);
    // GDI interception keeps a pointer into commands_, so it is valid only while commands_ lives.
    GdiState().CustomMode = &commands_->State.CustomMode; // the depth the player is told in that mode
    states_->DisplayModes = displayModes_.get();
    menus_ = std::make_unique<RuntimeMenus>(
        RuntimeMenusContext{window_, *flash_, Settings, Switches, commands_->State, nullptr,
                            [this] { return ::IsZoomed(window_) || states_->FullScreenState(); },
                            [this](UINT message, WPARAM key) { shell_->SendKeyToMovie(message, key, 0); }});
    appBar_ = std::make_unique<Win32AppBar>(window_, *shell_);
    drag_.UndockForDrag = [this] { return bar_.UndockForDrag(); };
}

void TfrmMain::SetUpKeyColour() {
    const bool opaque = Settings.OpaqueWindow() != 0;
    // In the layered mode the movie's background counts as black.
    const uint32_t rgb = LayeredAvailable && !opaque ? 0 : movieHeader_.BackgroundColor;
    COLORREF movieBackColor = ExchangeRedAndBlue(rgb);
    // An override replaces the colour unless it equals kNoColourOverride.
    if (Settings.TransparentColorOverride() != kNoColourOverride)
        movieBackColor = COLORREF(Settings.TransparentColorOverride());
    keyColour_ = std::make_unique<KeyColour>(window_);
    keyColour_->SetUp(movieBackColor, *flash_, opaque);
}

void TfrmMain::LoadAndSwitchWindowless() {
    // The engine marker comes first, followed by the command-line variables in their order; all of
    // them are set before LoadMovie.
    FlashVariables = {{"TessaroAXEnginePresent", "1"}};
    auto params = commandLine_.FlashVariables();
    FlashVariables.insert(FlashVariables.end(), params.begin(), params.end());
    for (const auto& [name, value] : FlashVariables) flash_->SetVariable(name, value);
    flash_->LoadMovie(movieStream_);
    const long version = flash_->FlashVersion();
    // Compared as whole numbers: 0x60000 and above counts as player 6 or newer, and above 0x7FFFF
    // enables the newer rendering, that is, major version 8 and up.
    playerIs6OrNewer_ = version > 0x5FFFF;
    systemCalls_->SetPlayerIs6OrNewer(playerIs6OrNewer_);
    renderer_->NewPlayerRendering = version > 0x7FFFF;
    // The key colour is sampled only after the movie has loaded, and the renderer receives the
    // sampled value.
    keyColour_->SampleFromMovie(*flash_);
    renderer_->KeyColor = keyColour_->KeyColor;
    flash_->DropWindow();
    flash_->SetWindowlessSwitch();
    flash_->SetMenu(true);
    const bool opaque = Settings.OpaqueWindow() != 0;
    flash_->SetWMode(opaque ? L"Opaque" : L"Transparent");
    if (!opaque) flash_->SetBackgroundColor(long(keyColour_->NearestBackColor));
}

void TfrmMain::ApplyQualityAndStart() {
    // The values 1 to 3 select low, medium and high. Any other value leaves the player's own
    // quality.
    const int32_t quality = LayeredAvailable ? Settings.QualityLayered() : Settings.QualityNormal();
    if (quality == 1) flash_->SetQuality(axplayer::QualityLow);
    if (quality == 2) flash_->SetQuality2(L"Medium");
    if (quality == 3) flash_->SetQuality(axplayer::QualityHigh);
    // A window that is neither opaque nor layered starts with an empty region.
    if (!Settings.OpaqueWindow() && !LayeredAvailable)
        GiveWindowRegion(window_, UniqueGdiObject(::CreateRectRgn(0, 0, 0, 0)), true);
    if (Settings.LoopMovie()) flash_->SetLoop(true);
    if (Settings.PlayAtStart()) flash_->Play();
}

void TfrmMain::PrepareRuntimeFolder() {
    const std::string exeFolder = FolderOf(CurrentExecutablePath());
    // The scan pass runs only if UseStartFolder calls this callback. It sets the current folder to
    // the executable's folder and reports whether the pass found files meant for disk.
    useStartFolder_ = UseStartFolder(Settings.WorkingFolderMode(), [&] {
        ::SetCurrentDirectoryA(exeFolder.c_str());
        router_.diskFiles = false;
        RunPass(RouterMode::ScanPass, "");
        return router_.diskFiles;
    });
    runtimeFolder_ = CreateRuntimeFolder(SystemTempFolder(), files_);
    // With the start folder, initialDir_ is whatever folder is current at this point; otherwise
    // the runtime folder becomes current.
    if (useStartFolder_) {
        initialDir_ = CurrentFolder();
    } else {
        initialDir_ = runtimeFolder_.path;
        ::SetCurrentDirectoryA(initialDir_.c_str());
    }
}

bool TfrmMain::RunMainPass() {
    // The folder mutex name is built before the trailing backslash is added. Every later user of
    // runtimeFolder_.path sees the backslash, but the system calls received the path earlier
    // without it.
    folderMutex_.reset(::CreateMutexA(nullptr, FALSE, FolderMutexName(runtimeFolder_.path).c_str()));
    runtimeFolder_.path += '\\';
    router_.ClearMainPassLists();
    router_.hookLibraryNeeded = Settings.LockSystemKeys() != 0 || Settings.BlockScreenSaver() != 0;
    files_.ProcessMessages();
    TfrmProgress progress(window_, Settings.WindowCaption(), monitorRect_);
    progress.SetText(Settings.ProgressText());
    const bool showProgress = Settings.ShowProgress() == 1;
    if (showProgress) progress.ShowForPass();
    // The main pass extracts into the runtime folder, and its progress window is connected only
    // when progress is shown.
    RunPass(RouterMode::MainPass, runtimeFolder_.path, showProgress ? &progress : nullptr);
    return !progress.Cancelled();
}

void TfrmMain::PublishEnvironment() {
    EnvironmentInputs in;
    in.exePath = CurrentExecutablePath();
    in.processId = ::GetCurrentProcessId();
    in.mainWindow = reinterpret_cast<uintptr_t>(window_);
    in.runtimeFolder = runtimeFolder_.path;
    in.initialDir = initialDir_;
    in.tempFolder = SystemTempFolder();
    in.movieFileName = router_.movieFileName;
    // The movie file is looked up under initialDir_, and a missing, empty or folder path sets the
    // flag.
    in.movieFileEmptyOrMissing = FileEmptyOrMissing(initialDir_ + "\\" + router_.movieFileName);
    // The variables go into this process's environment, which child processes inherit by default.
    for (const auto& [name, value] : EnvironmentValues(in)) ::SetEnvironmentVariableA(name.c_str(), value.c_str());
}

// ---- Show step ----

void TfrmMain::Show() {
    // FormShow runs even after a failed start and returns early on its own; the window is shown
    // only when nothing failed, was abandoned or is in configure mode.
    if (!window_) return;
    FormShow();
    if (StartupFailed || StartAbandoned || ConfigureMode) return;
    ::ShowWindow(window_, maximizeAtShow_ ? SW_MAXIMIZE : SW_SHOW);
    // A layered window is not painted by the system: ask for the first
    // frame now, whether or not the movie is still moving.
    ::InvalidateRect(window_, nullptr, FALSE);
    ::UpdateWindow(window_);
}

void TfrmMain::OpenSetup() {
    // The old dialog is destroyed before the new one is built. Closing it posts kSetupClosed to
    // the window.
    setup_.reset();
    setup_ = std::make_unique<SetupDialog>(
        window_, Settings, Switches, [this](const UserSwitches& chosen) { ApplySetupChoice(chosen); },
        [this] { ::PostMessageA(window_, kSetupClosed, 0, 0); });
}

void TfrmMain::ApplySetupChoice(const UserSwitches& chosen) {
    {
        RegistrySwitchStore store(SwitchesKeyPath(), true);
        SaveSwitches(store, chosen);
    }
    LoadUserSwitches();
    states_->RunAtStartup(Switches.WindowsStartup == 1);
    sound_->ApplyMute();
    sound_->ApplyMusic();
    // In configure mode only the settings are applied; the tray and topmost state are left alone.
    if (ConfigureMode) return;
    // The tray icon is shown on request, and an icon that is no longer wanted is removed and the
    // window restored.
    if (Switches.SystemTray_Icon == 1) {
        states_->MoveToTray();
    } else if (states_->TrayIconShown()) {
        states_->RemoveTrayIcon();
        states_->Restore();
    }
    ::SetWindowPos(window_, Switches.AlwaysOnTop == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// This is called back from the window states and the sound object when a menu toggles a switch, so
// the saved and loaded switches stay alike.
void TfrmMain::SaveAndReloadMenuSwitches() {
    RegistrySwitchStore store(SwitchesKeyPath(), true);
    SaveMenuSwitches(store, Switches);
    LoadUserSwitches();
}

void TfrmMain::LoadUserSwitches() {
    RegistrySwitchStore store(SwitchesKeyPath(), true);
    Switches = LoadSwitches(store, Settings);
}

void TfrmMain::FormShow() {
    // A start-up that ended early (its quit request is pending) shows nothing.
    if (StartupFailed || StartAbandoned || !states_) return;
    if (Settings.NoTaskbarButton() == 1) states_->ShowTaskbarButton(false);
    LoadUserSwitches();
    sound_->InstallCursor(router_.cursorFilePath);
    messages_->CustomCursor = !router_.cursorFilePath.empty();
    systemCalls_->AddPayloadFiles(router_);
    // Configure mode only starts the setup timer (333 ms); music, tray, placement and docking are
    // skipped.
    if (ConfigureMode) {
        ::SetTimer(window_, kSetupTimerId, 333, nullptr);
        return;
    }
    // The music is stopped first and started again only when not muted.
    sound_->StopMusic();
    if (Switches.AudioMute != 1) sound_->StartMusic();
    if (Switches.SystemTray_Icon == 1) states_->MoveToTray();
    states_->DesktopShortcut(Switches.Desktop_Icon == 1);
    if (!Settings.FullScreen()) skin_->SetUpAtShow(router_);
    // Placement comes before the layout and docking, because both read the window's new rectangle.
    PlaceAtShow();
    const Rect area = MovieArea();
    LayoutMovie(area.Width(), area.Height(), true);
    DockAtShow();
    if (Settings.JoystickMode() >= 1)
        joystick_ = std::make_unique<JoystickShell>(window_, *flash_, Settings, commands_->State);
    ::SetActiveWindow(window_);
    ::SetTimer(window_, kMoveTimerId, kMoveTimerMs, nullptr);
    moveTimerStarted_ = true;
    // PlaceAtShow sets this flag for full-screen settings. Full screen is then entered through a
    // posted message once the window is shown, and not while it is minimised.
    if (Settings.FullScreenPending() == 1 && !::IsIconic(window_)) {
        Settings.SetFullScreenPending(0);
        ::PostMessageA(window_, kFullScreenRequest, 1, 0);
    }
}

void TfrmMain::PlaceAtShow() {
    const Size movie{movieHeader_.MovieWidth(), movieHeader_.MovieHeight()};
    const DWORD style = DWORD(::GetWindowLongA(window_, GWL_STYLE));
    const DWORD exStyle = DWORD(::GetWindowLongA(window_, GWL_EXSTYLE));
    Size size;
    // Three size rules: the monitor for full screen, an explicit size fitted to the movie's
    // aspect, or the movie size grown by the frame that the window's styles add.
    if (Settings.FullScreen()) {
        Settings.SetFullScreenPending(1);
        size = {monitorRect_.Width(), monitorRect_.Height()};
    } else if (Settings.UseExplicitSize()) {
        size = FitToAspect(ExplicitWindowSize(Settings, monitorRect_), movie);
    } else {
        RECT r{0, 0, movie.cx, movie.cy};
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
        size = {r.right - r.left, r.bottom - r.top};
    }
    int32_t left, top;
    if (Settings.FullScreen()) {
        left = monitorRect_.left;
        top = monitorRect_.top;
    } else if (Settings.RememberPosition()) {
        left = Settings.WindowLeft();
        top = Settings.WindowTop();
        RegistrySwitchStore store(SwitchesKeyPath(), false);
        if (std::optional<StoredPlacement> p = LoadPlacement(store)) {
            const Rect bounds{p->left, p->top, int32_t(int64_t(p->left) + p->width),
                              int32_t(int64_t(p->top) + p->height)};
            // A placement that would put the window on no monitor is not used.
            if (VisibleOnAMonitor(bounds, EnumerateMonitors())) {
                left = p->left;
                top = p->top;
                size = {p->width, p->height};
                maximizeAtShow_ = p->maximized;
            }
        }
    } else {
        // Alignment positions the window within the chosen monitor, using the width or height
        // computed above.
        const Rect& m = monitorRect_;
        left = AlignedPosition(Settings.HorizontalAlignment(), Settings.WindowLeft(), m.left, m.right, size.cx);
        top = AlignedPosition(Settings.VerticalAlignment(), Settings.WindowTop(), m.top, m.bottom, size.cy);
    }
    ::SetWindowPos(window_, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The saved record holds the window rectangle, the maximised flag, the current dock edge and the
// floating rectangle the bar returns to.
void TfrmMain::SaveWindowPlacement() {
    RegistrySwitchStore store(SwitchesKeyPath(), false);
    StoredPlacement p;
    p.maximized = ::IsZoomed(window_) != FALSE;
    RECT r{};
    ::GetWindowRect(window_, &r);
    p.left = r.left;
    p.top = r.top;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    p.edge = bar_.CurrentEdge();
    const Rect& f = barState_.FloatRect;
    p.floatLeft = f.left;
    p.floatTop = f.top;
    p.floatRight = f.right;
    p.floatBottom = f.bottom;
    SavePlacement(store, p);
}

// ---- Close and destroy steps ----

void TfrmMain::FormClose() {
    // Closing is set first, which stops the window states from closing on deactivation. Full
    // screen is left before the rectangle is saved, so the rectangle stored is the one after
    // leaving it.
    Closing = true;
    if (states_) {
        states_->SetFullScreen(false);
        SaveWindowPlacement();
    }
    if (flash_) flash_->UIDeactivate();
    Credits(PictureWindows());
}

// Launch commands from splash or credit pictures go to the plugin launcher; plugins_ can be null
// when credits follow a failed start.
PictureWindowContext TfrmMain::PictureWindows() {
    return {window_, Settings, runtimeFolder_.path, [this](HWND window, const std::string& command) {
                if (plugins_) plugins_->RunLauncher(window, command);
            }};
}

void TfrmMain::FormDestroy() {
    // The instance mutex and the plugins are released even after a failed start; the remaining
    // cleanup runs only after a successful one.
    Destroying = true;
    applicationMutex_.reset();
    if (plugins_) plugins_->UnloadPlugins();
    if (StartupFailed || !window_) return;
    if (window_) ::KillTimer(window_, kMoveTimerId);
    if (displayModes_) displayModes_->RestoreDisplay();
    CleanUpPayload(router_, runtimeFolder_.path, files_);
    lockDown_.StopLockDown();
    const std::string exeFolder = FolderOf(CurrentExecutablePath());
    ::SetCurrentDirectoryA(exeFolder.c_str());
    if (!runtimeFolder_.path.empty()) files_.RemoveEmptyFolder(runtimeFolder_.path);
    // The folder mutex is released only after the folder's removal has been attempted.
    folderMutex_.reset();
    if (cursorHidden_) ::ShowCursor(TRUE);
}

// ---- Window procedure ----

LRESULT CALLBACK TfrmMain::WindowProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The form pointer is stored from the creation parameters. Messages sent before WM_NCCREATE
    // find no pointer and go to the default procedure.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TfrmMain*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // window_ is set only once CreateWindowExA returns, so every message sent during creation gets
    // the default handling.
    if (!form || !form->window_) return ::DefWindowProcA(window, message, wParam, lParam);
    // Exceptions must not cross back into the system's callback: each one is shown in a box, and
    // the message returns 0.
    try {
        return form->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        ShowExceptionBox(e.what());
        return 0;
    }
}

} // namespace ax
