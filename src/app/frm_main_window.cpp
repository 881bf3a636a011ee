// The main window procedure of TfrmMain: what the runtime handles itself,
// what goes to the windowless player, and painting.
#include "app/frm_main.h"

#include <windowsx.h>
#include "app/process_state.h"
#include "plugins/plugin_abi.h"
#include "window/main_window_rules.h"

#include "desktop/character_shell.h"

namespace ax {
namespace {

constexpr UINT_PTR kAtlFrameTimerId = 1;
bool atlWindowFound = false;
bool firstPaintNotified = false;

// The player's frame timer lives on a hidden window of ours whose class
// name begins "ATL:".
struct AtlSearch {
    HWND main;
    HWND found = nullptr;
};

BOOL CALLBACK FindAtlWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<AtlSearch*>(param);
    if (window == search->main) return TRUE;
    char name[1025] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::string_view(name).substr(0, 4) != "ATL:") return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

Rect TfrmMain::MovieArea() const {
    if (skin_) return skin_->MovieArea();
    RECT client{};
    ::GetClientRect(window_, &client);
    return {client.left, client.top, client.right, client.bottom};
}

void TfrmMain::OnFlashInvalidated() {
    if (atlWindowFound) return;
    AtlSearch search{window_};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return;
    atlWindowFound = true;
    if (flash_ && flash_->WindowlessSwitch())
        ::SetTimer(search.found, kAtlFrameTimerId, AtlTimerPeriodMs(frameRate_), nullptr);
}

void TfrmMain::LayoutMovie(int32_t width, int32_t height, bool force) {
    if (Destroying || !flash_) return;
    if (width != lastLayout_.cx || height != lastLayout_.cy) force = true;
    lastLayout_ = {width, height};
    const Size movie{movieHeader_.MovieWidth(), movieHeader_.MovieHeight()};
    const Size size = MovieLayoutSize(width, height, Settings.KeepAspectRatio() == 1, movie);
    const RECT& current = flash_->Bounds();
    if (!force && size.cx == current.right - current.left && size.cy == current.bottom - current.top) return;
    const Rect area = MovieArea();
    const int32_t left = CentredStart(area.left, area.Width(), size.cx);
    const int32_t top = CentredStart(area.top, area.Height(), size.cy);
    // The movie may want to know its new size, in twips and by a key.
    const CommandState* told = commands_ ? &commands_->State : nullptr;
    if (told && !told->WidthVar.empty()) flash_->SetVariable(told->WidthVar, std::to_string(size.cx * 20));
    if (told && !told->HeightVar.empty()) flash_->SetVariable(told->HeightVar, std::to_string(size.cy * 20));
    if (told && told->ResizeKey) shell_->SendKeyToMovie(WM_KEYDOWN, WPARAM(told->ResizeKey), 0);
    // Activating again in place makes the player take its new size; once
    // the windowless switch is set it activates windowless.
    flash_->Activate({left, top, left + size.cx, top + size.cy});
    if (told && told->ResizeKey) shell_->SendKeyToMovie(WM_KEYUP, WPARAM(told->ResizeKey), 0);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void TfrmMain::CloseRequest() {
    if (Closing) return;
    FormClose();
    ::ShowWindow(window_, SW_HIDE);
    RequestQuit(0);
    ::PostQuitMessage(pendingQuitCode_);
}

void TfrmMain::Paint() {
    if (!StartupComplete || !flash_) {
        ::ValidateRect(window_, nullptr);
        return;
    }
    if (!firstPaintNotified) {
        firstPaintNotified = true;
        ::PostMessageA(window_, kAfterFirstPaint, 0, 0);
    }
    // Without a movement the timer restarts with each frame, and the drag
    // gets a step at once.
    if (moveTimerStarted_ && movement_.MovementMode == kMoveNone) {
        ::SetTimer(window_, kMoveTimerId, kMoveTimerMs, nullptr);
        OnTimer(kMoveTimerId);
    }
    formShown_ = true;
    const Rect area = MovieArea();
    const bool modeSwitched = displayModes_ && displayModes_->DisplayModeSwitched();
    if (Settings.OpaqueWindow()) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(window_, &ps);
        RECT bounds{};
        ::GetWindowRect(window_, &bounds);
        {
            UniqueGdiObject clip(::CreateRectRgn(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top));
            ::SelectClipRgn(dc, static_cast<HRGN>(clip.get())); // the DC keeps a copy
        }
        if (skin_) skin_->PaintWindow(dc);
        renderer_->RenderMovie(dc, area, true);
        clones_.Feed(dc, {0, 0, area.Width(), area.Height()}, modeSwitched);
        ::EndPaint(window_, &ps);
    } else if (LayeredAvailable) {
        renderer_->LayeredFrameUpdate(area);
    } else {
        renderer_->ColorKeyFrameUpdate(area);
    }
    if (!Settings.OpaqueWindow() && !clones_.Empty())
        renderer_->WithLastFrame(
            [this, modeSwitched](HDC frame, const RECT& part) { clones_.Feed(frame, part, modeSwitched); });
}

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RegisteredMessage) {
        const Rect area = MovieArea();
        POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
        ::ClientToScreen(window_, &corners[0]);
        ::ClientToScreen(window_, &corners[1]);
        return RegisteredMessageAnswer(wParam, lParam, {corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
    if (LRESULT result = 0; states_ && states_->OnMessage(message, wParam, lParam, result)) return result;
    if (sound_ && sound_->OnMessage(message, wParam, lParam)) return 0;
    switch (message) {
    case WM_SIZING: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        RECT window{}, client{};
        ::GetWindowRect(window_, &window);
        ::GetClientRect(window_, &client);
        POINT cursor{};
        ::GetCursorPos(&cursor);
        SizingInput in;
        in.proposed = {r->left, r->top, r->right, r->bottom};
        in.edge = int(wParam);
        in.keepAspect = Settings.KeepAspectRatio() != 0;
        in.movie = {movieHeader_.MovieWidth(), movieHeader_.MovieHeight()};
        in.frameExtra = {(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
        in.maxWindow = {::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        in.current = {window.left, window.top, window.right, window.bottom};
        in.cursorX = cursor.x;
        in.cursorY = cursor.y;
        const uint8_t edge = bar_.CurrentEdge();
        in.docked = AnyDockFlag(Settings) && edge != kEdgeNone && edge != kEdgeFloating;
        in.dock = {barState_.DockWidth, barState_.DockHeight};
        Rect out = ConstrainSizing(in);
        *r = {out.left, out.top, out.right, out.bottom};
        break;
    }
    case WM_COMMAND:
        if (lParam == 0 && wParam == 141 && !Closing) ::PostMessageA(window_, WM_CLOSE, 0, 0);
        if (lParam == 0 && wParam == 143) OpenSetup();
        break;
    case WM_ACTIVATE:
        if (flash_) flash_->FrameWindowActivate(LOWORD(wParam) != WA_INACTIVE);
        if (appBar_) appBar_->Activate();
        break;
    case WM_DESTROY:
        if (appBar_) bar_.SetDockEdge(*appBar_, kEdgeNone, true);
        break;
    case kAppBarNotify:
        // The shell moved other bars: take our place again, unless we move.
        if (barState_.DockActive && wParam == ABN_POSCHANGED && !dragState_.DragArmed && appBar_)
            bar_.RefreshBar(*appBar_);
        break;
    case kCloseRequest:
        if (wParam == 0) CloseRequest();
        break;
    case WM_WINDOWPOSCHANGING:
        // A window kept at the bottom never changes its place in the z-order.
        if (Settings.AlwaysAtBottom() == 1 && Switches.AlwaysOnTop == 0)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOZORDER;
        return ::DefWindowProcA(window_, message, wParam, lParam);
    case WM_HOTKEY:
        lockDown_.OnHotKey(wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (lockDown_.RefusesSysCommand(wParam)) return -1;
        break;
    case kSetupClosed:
        setup_.reset();
        if (ConfigureMode) CloseRequest();
        return 0;
    case WM_CONTEXTMENU:
        if (menus_) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1) ::GetCursorPos(&at);
            menus_->ShowPopup(at);
        }
        return 0;
    case WM_COPYDATA:
        if (systemCalls_ && systemCalls_->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam))) return 1;
        break;
    case kEmptyClipboard:
        if ((Os.win95 || Os.win98 || Os.otherWin9x) && ::OpenClipboard(window_)) {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        return 0;
    case WM_CLOSE:
        CloseRequest();
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        if (Switches.KeyboardInteraction == 1) {
            KeyMessage k = RewriteSystemKey(message, lParam, ::GetKeyState(VK_MENU) < 0);
            message = k.message;
            lParam = k.lParam;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCPAINT:
        if (!Settings.OpaqueWindow()) return 0;
        return ::DefWindowProcA(window_, message, wParam, lParam);
    case WM_PAINT:
        Paint();
        return 0;
    case kFlashInvalidated:
        OnFlashInvalidated();
        return 0;
    case kPresenceProbe:
        return 1;
    case kCarryOutMove:
        if (renderer_) renderer_->CarryOutPendingMove();
        return 0;
    case kAfterFirstPaint:
        if (plugins_) plugins_->NotifyPlugins(AX_EXPORT_AFTER_SHOW);
        return 0;
    case kMaximizedNoAction:
        return 0;
    case WM_SIZE: {
        LRESULT result = ::DefWindowProcA(window_, message, wParam, lParam);
        const Rect area = MovieArea();
        LayoutMovie(area.Width(), area.Height(), false);
        if (StartupComplete && flash_ && flash_->WindowlessObject()) {
            // A layered movie that keeps no aspect of its own fills the client
            // area; then the movie is activated again at its new size.
            const RECT client{area.left, area.top, area.right, area.bottom};
            if ((Settings.KeepAspectRatio() == 0 || Settings.OpaqueWindow() == 0) && LayeredAvailable &&
                !::EqualRect(&flash_->Bounds(), &client))
                flash_->Activate(client);
            ::SendMessageA(window_, WM_ACTIVATE, WA_ACTIVE, 0);
        }
        return result;
    }
    default:
        break;
    }
    return messages_->Route(message, wParam, lParam);
}

LRESULT TfrmMain::StandardHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kPollingTimerId) {
            PollingTimerTimer();
            return 0;
        }
        if (wParam == kSetupTimerId) {
            // Configuration mode: the setup dialog alone.
            ::KillTimer(window_, kSetupTimerId);
            OpenSetup();
            return 0;
        }
        OnTimer(wParam);
        return 0;
    case kMovieKeyRequest:
        // Other programs' keys for the movie, while the user lets keys through.
        if (Switches.KeyboardInteraction == 1 && shell_) {
            shell_->SendKeyToMovie(WM_KEYDOWN, wParam, lParam);
            shell_->SendKeyToMovie(WM_KEYUP, wParam, lParam);
        }
        return 0;
    case kWindowHandleQuery:
        return LRESULT(window_);
    case WM_KEYDOWN:
        FormKeyDown(wParam);
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 kept from closing the window when the project says so.
        if (wParam == VK_F4 && Settings.BlockAltF4() == 1) return 0;
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_MOVING:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        return DockMessage(message, wParam, lParam);
    default:
        break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

void TfrmMain::PollingTimerTimer() {
    if (skin_) skin_->PollingTimerTimer();
    if (states_ && (++pollingTicks_ % 2) == 0) states_->CentreMessageDialogs();
    if (joystick_ && !Destroying) joystick_->PollJoystick();
}

void TfrmMain::OnTimer(UINT_PTR id) {
    if (!StartupComplete || Destroying || !shell_) return;
    states_->TrackFullScreenCursor(messages_->LastMouseX, messages_->LastMouseY);
    shell_->BeginTick();
    movementEngine_.Tick(*shell_, *shell_, dragState_.DragMoved);
    if (id == kMoveTimerId && dragState_.DragArmed) {
        drag_.Step(*shell_);
        dragEndedBeforeRelease_ = !dragState_.DragArmed;
    }
}

// The form's keys, for what the movie left alone: Escape closes, and Ctrl
// shortcuts work the player as far as the project lists them.
void TfrmMain::FormKeyDown(WPARAM key) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0,
               shift = ::GetKeyState(VK_SHIFT) < 0;
    if (key == VK_ESCAPE && Settings.EscapeCloses() == 1) CloseRequest();
    if (!ctrl || alt || shift || !flash_) return;
    const std::optional<int32_t> command = ShortcutCommand(uint32_t(key));
    if (!command || !ShortcutAllowed(Settings, *command)) return;
    try {
        switch (*command) {
        case 20039:
            if (flash_->Playing())
                flash_->Stop();
            else
                flash_->Play();
            break;
        case 20041:
            flash_->Back();
            break;
        case 20040:
            flash_->Forward();
            break;
        case 20034:
            flash_->SetZoomRect(movieHeader_.FrameXMin, movieHeader_.FrameYMin, movieHeader_.FrameXMax,
                                movieHeader_.FrameYMax);
            break;
        case 20037:
            flash_->SetQuality(axplayer::QualityHigh);
            break;
        case 20007:
            if (!Closing) ::PostMessageA(window_, WM_CLOSE, 0, 0);
            break;
        case 20025:
            flash_->Rewind();
            break;
        default:
            break; // full screen arrives with the window states
        }
    } catch (const std::exception&) {
        // A shortcut that fails changes nothing.
    }
}

// A press on the window drags it where the project allows, unless the
// press is over something of the movie's that shows its own cursor.
void TfrmMain::StartDrag() {
    if (!Settings.ClickToMove() || !shell_) return;
    if ((::IsZoomed(window_) && !Settings.DragWhenMaximized()) ||
        (!Settings.DragOnAnyCursor() && ::GetCapture() != nullptr && ::GetCapture() != window_))
        return;
    const bool arrow = ::GetCursor() == ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    if (!((!dragState_.DragArmed && (Settings.DragOnAnyCursor() || arrow)) || arrow)) return;
    ::SetCapture(window_);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SetTimer(window_, kMoveTimerId, kMoveTimerMs, nullptr);
    moveTimerStarted_ = true;
    drag_.Arm({cursor.x, cursor.y});
    bar_.ResetDockDrag();
}

// A project that docks to the edge it is aligned at starts as a bar there.
void TfrmMain::DockAtShow() {
    if (!appBar_) return;
    barState_.FloatRect = shell_->Bounds();
    if (!AnyDockFlag(Settings) || barState_.DockActive) return;
    static constexpr uint8_t kEdges[] = {kEdgeNone, kEdgeTop, kEdgeLeft, kEdgeBottom, kEdgeRight};
    const DockEdge initial = InitialDockEdge(Settings);
    if (initial != DockEdge::None) bar_.SetDockEdge(*appBar_, kEdges[int(initial)]);
    bar_.RefreshBar(*appBar_);
    barState_.DockActive = true;
}

LRESULT TfrmMain::DockMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ::DefWindowProcA(window_, message, wParam, lParam);
    if (!appBar_) return result;
    const DWORD pos = ::GetMessagePos();
    const Point cursor{int16_t(LOWORD(pos)), int16_t(HIWORD(pos))};
    switch (message) {
    case WM_WINDOWPOSCHANGED:
        bar_.OnWindowPosChanged(*appBar_, cursor, dragState_.DragArmed);
        break;
    case WM_MOVING: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        Rect moving{r->left, r->top, r->right, r->bottom};
        bar_.OnMoving(*appBar_, moving, cursor, dragState_.DragArmed);
        *r = {moving.left, moving.top, moving.right, moving.bottom};
        break;
    }
    case WM_ENTERSIZEMOVE:
        bar_.ResetDockDrag();
        break;
    case WM_EXITSIZEMOVE: {
        Rect b = shell_->Bounds();
        const int32_t w = std::clamp(b.Width(), kMinWindowWidth, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
        const int32_t h = std::clamp(b.Height(), kMinWindowHeight, ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
        if (w != b.Width() || h != b.Height()) shell_->SetWindowBounds({b.left, b.top, b.left + w, b.top + h});
        bar_.CommitDockEdge(*appBar_);
        break;
    }
    default:
        break;
    }
    return result;
}

} // namespace ax
