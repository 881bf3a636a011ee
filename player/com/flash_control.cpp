#include "flash_control.h"

#include <cmath>
#include <new>

#include "module_state.h"

namespace axplayer {
namespace {

// Hosts find the frame timer among their thread's windows by this prefix.
constexpr wchar_t kFrameTimerClass[] = L"ATL:FlashFrameTimer";
constexpr UINT_PTR kFrameTimerId = 1;
// The period of a movie that states no usable frame rate: 12 frames a second.
constexpr UINT kDefaultFramePeriodMs = 83;

} // namespace

HRESULT CreateFlashControl(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* control = new (std::nothrow) FlashControl();
    if (!control) return E_OUTOFMEMORY;
    HRESULT hr = control->QueryInterface(iid, object);
    control->Release();
    return hr;
}

FlashControl::FlashControl() {
    LockModule();
    frameTimerHandler_ = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER || wParam != kFrameTimerId) return std::nullopt;
        OnFrameTimer();
        return 0;
    };
    windowHandler_ = [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return HandleWindowMessage(window, message, wParam, lParam);
    };
}

FlashControl::~FlashControl() { UnlockModule(); }

STDMETHODIMP FlashControl::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    void* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IShockwaveFlash)
        found = static_cast<IShockwaveFlash*>(this);
    else if (iid == IID_IOleObject)
        found = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceObjectWindowless)
        found = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        found = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IOleControl)
        found = static_cast<IOleControl*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx)
        found = static_cast<IViewObjectEx*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        found = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IConnectionPointContainer)
        found = static_cast<IConnectionPointContainer*>(this);
    *object = found;
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FlashControl::AddRef() { return ::InterlockedIncrement(&refCount_); }

STDMETHODIMP_(ULONG) FlashControl::Release() {
    ULONG count = ::InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    return count;
}

void FlashControl::StartFrameTimer() {
    if (!frameTimerWindow_) {
        // A hidden top-level window, so that it is one of the thread's windows.
        RoutedWindowParams params;
        params.className = kFrameTimerClass;
        params.style = WS_POPUP;
        frameTimerWindow_ = CreateRoutedWindow(params, &frameTimerHandler_);
        if (!frameTimerWindow_) return;
    }
    double rate = player_ ? player_->Info().frameRate : 0;
    UINT period = rate > 0 ? static_cast<UINT>(std::trunc(1000.0 / rate)) : kDefaultFramePeriodMs;
    ::SetTimer(frameTimerWindow_.get(), kFrameTimerId, period > 0 ? period : 1, nullptr);
    frameTimerResting_ = false;
}

// Back at the movie's own period: a period the host gave the timer itself
// is not known here.
void FlashControl::WakeFrameTimer() {
    if (frameTimerResting_) StartFrameTimer();
}

void FlashControl::OnFrameTimer() {
    // A host handling the movie's command in a message loop of its own does
    // not get the next frame in the middle of this one.
    if (hostCommandDepth_ > 0) return;
    retiredPlayers_.clear();
    if (!player_) return;
    // An event handler may release the control while the frame runs.
    AddRef();
    auto release = ax::ScopeExit([this] { Release(); });
    player_->Tick();
    audio_.Pump(*player_);
    AfterPlayerCall();
    // A character standing still costs no frames: nothing runs until the
    // host or the user does something.
    if (player_ && hostCommandDepth_ == 0 && frameTimerWindow_ && player_->Idle()) {
        ::KillTimer(frameTimerWindow_.get(), kFrameTimerId);
        frameTimerResting_ = true;
    }
}

void FlashControl::AfterPlayerCall() {
    WakeFrameTimer();
    // Inside a command's handler the movie is still running its actions; the
    // call that started them redraws when they are done.
    if (hostCommandDepth_ > 0) return;
    if (player_ && player_->NeedsRedraw) {
        player_->NeedsRedraw = false;
        InvalidateChanged();
    }
}

void FlashControl::RetirePlayer() {
    if (hostCommandDepth_ > 0) {
        if (player_) retiredPlayers_.push_back(std::move(player_));
        return;
    }
    retiredPlayers_.clear();
    player_.reset();
}

// A frame that changed nothing visible asks for nothing (a character
// standing still costs its container no work); one that did asks for the
// changed rectangle only, as the reference player does.
void FlashControl::InvalidateChanged() {
    const int width = position_.right - position_.left, height = position_.bottom - position_.top;
    const bool site = windowless_ && windowlessSite_;
    if ((!site && !window_) || width <= 0 || height <= 0) {
        Invalidate();
        return;
    }
    const PixelRect changed = RedrawPicture(width, height);
    if (changed.Empty()) return;
    RECT rect{changed.left, changed.top, changed.right, changed.bottom};
    if (site) {
        ::OffsetRect(&rect, position_.left, position_.top);
        windowlessSite_->InvalidateRect(&rect, FALSE);
    } else {
        ::InvalidateRect(window_.get(), &rect, FALSE);
    }
}

void FlashControl::Invalidate() {
    picture_.Forget();
    if (windowless_ && windowlessSite_) {
        windowlessSite_->InvalidateRect(nullptr, FALSE);
    } else if (window_) {
        ::InvalidateRect(window_.get(), nullptr, FALSE);
    } else if (viewAdviseSink_) {
        viewAdviseSink_->OnViewChange(DVASPECT_CONTENT, -1);
    }
}

} // namespace axplayer
