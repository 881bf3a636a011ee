// The control in its container: IOleObject, in-place activation (windowed or
// windowless), input, the context menu, IOleControl and the connection point.
#include <windowsx.h>

#include "com_guard.h"
#include "flash_control.h"
#include "player_menu.h"

namespace axplayer {
namespace {

// Class name passed to CreateRoutedWindow for the windowed control's child window.
constexpr wchar_t kControlWindowClass[] = L"AxFlashPlayerWindow";
// HIMETRIC units are hundredths of a millimetre, 2540 to the inch.
constexpr long kHimetricPerInch = 2540;
// Pixels per side reported by GetExtent when there is no player.
constexpr int kDefaultSizePixels = 200;

// Example: 200 pixels at 96 dpi give MulDiv(200, 2540, 96) = 5292 after rounding.
int PixelsToHimetric(int pixels, int dpi) { return MulDiv(pixels, kHimetricPerInch, dpi); }

int ScreenDpi(int axis) {
    ax::WindowDC screen(nullptr);
    // Falls back to 96 when no screen DC can be obtained.
    return screen.get() ? ::GetDeviceCaps(screen.get(), axis) : 96;
}

// The character a key produces with the current shift state, for key-press
// conditions; 0 for keys that produce none.
int KeyCharacter(UINT virtualKey, LPARAM lParam) {
    // Only Shift, Ctrl, Alt and the Caps Lock toggle are filled in, so the translation ignores
    // every other key's state.
    BYTE state[256] = {};
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) state[key] = (::GetKeyState(key) & 0x8000) ? 0x80 : 0;
    state[VK_CAPITAL] = ::GetKeyState(VK_CAPITAL) & 1;
    WCHAR text[4] = {};
    // Bits 16 to 23 of a key message's lParam hold the scan code.
    UINT scanCode = (lParam >> 16) & 0xFF;
    // ToUnicode returns 1 for a single character. Dead keys and multi-character results fall
    // through to MapVirtualKeyW, and the mask clears its high dead-key bit.
    if (::ToUnicode(virtualKey, scanCode, state, text, 4, 0) == 1) return text[0];
    return static_cast<int>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0x7FFF);
}

} // namespace

// IOleObject

STDMETHODIMP FlashControl::SetClientSite(IOleClientSite* site) {
    // Removing the site deactivates first, while the in-place interfaces are still held.
    if (!site) InPlaceDeactivate();
    clientSite_.reset();
    // The control keeps its own reference, added before Attach.
    if (site) {
        site->AddRef();
        clientSite_ = ax::ComPtr<IOleClientSite>::Attach(site);
    }
    return S_OK;
}

STDMETHODIMP FlashControl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = clientSite_.get();
    if (*site) (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP FlashControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP FlashControl::Close(DWORD) {
    // The movie and its frame timer survive: containers close the control to
    // drop its window and activate it again later.
    InPlaceDeactivate();
    // Advise sinks hear of the close only if one ever advised.
    if (oleAdviseHolder_) oleAdviseHolder_->SendOnClose();
    return S_OK;
}

STDMETHODIMP FlashControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP FlashControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FlashControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT posRect) {
    // A site passed with the verb is adopted only when none was set.
    if (site && !clientSite_) SetClientSite(site);
    return Guarded([&]() -> HRESULT {
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return InPlaceActivate(verb, parent, posRect);
        // Hiding leaves the control in-place active; only UI activation and the window's
        // visibility change.
        case OLEIVERB_HIDE:
            UIDeactivate();
            if (window_) ::ShowWindow(window_.get(), SW_HIDE);
            return S_OK;
        default:
            // Unknown verbs return the success code OLEOBJ_S_INVALIDVERB.
            return OLEOBJ_S_INVALIDVERB;
        }
    });
}

STDMETHODIMP FlashControl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (verbs) *verbs = nullptr;
    return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP FlashControl::Update() { return S_OK; }
STDMETHODIMP FlashControl::IsUpToDate() { return S_OK; }

STDMETHODIMP FlashControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

STDMETHODIMP FlashControl::GetUserType(DWORD form, LPOLESTR* userType) {
    return ::OleRegGetUserType(CLSID_ShockwaveFlash, form, userType);
}

STDMETHODIMP FlashControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    // Only the content aspect has an extent.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    extent_ = *size;
    return S_OK;
}

STDMETHODIMP FlashControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // An extent of 0 by 0 means the container has not set one.
    if (extent_.cx == 0 && extent_.cy == 0) {
        // Before the container sets one: the movie's own size.
        int width = kDefaultSizePixels, height = kDefaultSizePixels;
        if (player_) {
            const MovieInfo& info = player_->Info();
            // The code takes 20 twips per pixel. Example: bounds from 0 to 11000 twips give 550
            // pixels, which at 96 dpi become 14552 HIMETRIC.
            width = (info.xMaxTwips - info.xMinTwips) / 20;
            height = (info.yMaxTwips - info.yMinTwips) / 20;
        }
        *size = {PixelsToHimetric(width, ScreenDpi(LOGPIXELSX)), PixelsToHimetric(height, ScreenDpi(LOGPIXELSY))};
        return S_OK;
    }
    *size = extent_;
    return S_OK;
}

STDMETHODIMP FlashControl::Advise(IAdviseSink* sink, DWORD* connection) {
    // The OLE advise holder is created on the first Advise and reused afterwards.
    if (!oleAdviseHolder_ && FAILED(::CreateOleAdviseHolder(oleAdviseHolder_.put()))) return E_OUTOFMEMORY;
    return oleAdviseHolder_->Advise(sink, connection);
}

STDMETHODIMP FlashControl::Unadvise(DWORD connection) {
    return oleAdviseHolder_ ? oleAdviseHolder_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP FlashControl::EnumAdvise(IEnumSTATDATA** advise) {
    if (advise) *advise = nullptr;
    // *advise is cleared first, so it stays null when no holder exists.
    return oleAdviseHolder_ ? oleAdviseHolder_->EnumAdvise(advise) : E_FAIL;
}

STDMETHODIMP FlashControl::GetMiscStatus(DWORD, DWORD* status) {
    // SETCLIENTSITEFIRST asks the container for SetClientSite before loading. ACTIVATEWHENVISIBLE
    // with INSIDEOUT asks it to activate the control in place once shown.
    if (!status) return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
              OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

STDMETHODIMP FlashControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// Activation

HRESULT FlashControl::InPlaceActivate(LONG verb, HWND parent, LPCRECT posRect) {
    // Activation needs a site, so SetClientSite or DoVerb's site must come first.
    if (!clientSite_) return E_UNEXPECTED;
    // Everything up to Invalidate runs once per activation; a repeat call only reaches UI
    // activation.
    if (!inPlaceActive_) {
        auto site = clientSite_.As<IOleInPlaceSite>(IID_IOleInPlaceSite);
        if (!site) return E_NOINTERFACE;
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        windowlessSite_ = clientSite_.As<IOleInPlaceSiteWindowless>(IID_IOleInPlaceSiteWindowless);
        // Windowless mode needs both the windowless site interface and its consent. Otherwise a
        // child window is created below.
        windowless_ = windowlessSite_ && windowlessSite_->CanWindowlessActivate() == S_OK;
        if (windowlessSite_) {
            BOOL noRedraw = FALSE;
            windowlessSite_->OnInPlaceActivateEx(&noRedraw, windowless_ ? ACTIVATE_WINDOWLESS : 0);
        } else {
            site->OnInPlaceActivate();
        }
        inPlaceSite_ = site;
        // Marked active before the window exists, so a failed window creation can be undone
        // through InPlaceDeactivate.
        inPlaceActive_ = true;

        ax::ComPtr<IOleInPlaceUIWindow> document;
        RECT clip;
        OLEINPLACEFRAMEINFO frameInfo = {};
        frameInfo.cb = sizeof(frameInfo);
        RECT sitePosition = {};
        // GetWindowContext supplies the frame that UIActivate uses and a position, which a posRect
        // from DoVerb overrides.
        if (SUCCEEDED(site->GetWindowContext(inPlaceFrame_.put(), document.put(), &sitePosition, &clip, &frameInfo)))
            position_ = sitePosition;
        if (posRect) position_ = *posRect;

        if (!windowless_) {
            HWND siteWindow = nullptr;
            // The site's window is the parent, falling back to the parent DoVerb received.
            if (FAILED(site->GetWindow(&siteWindow)) || !siteWindow) siteWindow = parent;
            RoutedWindowParams params;
            params.className = kControlWindowClass;
            params.style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
            params.parent = siteWindow;
            params.rect = position_;
            window_ = CreateRoutedWindow(params, &windowHandler_);
            if (!window_) {
                InPlaceDeactivate();
                return E_FAIL;
            }
        }
        Invalidate();
    }
    // Primary and UI-activate verbs go on to UI activation, even when the control was already
    // active in place.
    if (verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_PRIMARY) return UIActivate();
    return S_OK;
}

HRESULT FlashControl::UIActivate() {
    if (uiActive_) return S_OK;
    // The flag is set first, so a re-entrant call returns at once.
    uiActive_ = true;
    if (inPlaceSite_) inPlaceSite_->OnUIActivate();
    if (inPlaceFrame_) inPlaceFrame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
    // When windowless, focus goes through the site, since there is no window to focus.
    if (windowless_ && windowlessSite_)
        windowlessSite_->SetFocus(TRUE);
    else if (window_)
        ::SetFocus(window_.get());
    return S_OK;
}

STDMETHODIMP FlashControl::UIDeactivate() {
    if (!uiActive_) return S_OK;
    // Undoes UIActivate's notifications in reverse order.
    uiActive_ = false;
    if (inPlaceFrame_) inPlaceFrame_->SetActiveObject(nullptr, nullptr);
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP FlashControl::InPlaceDeactivate() {
    if (!inPlaceActive_) return S_OK;
    // Capture is released while windowless_ and the sites are still set, because SetMouseCapture
    // uses them to choose how to release it.
    UIDeactivate();
    SetMouseCapture(false);
    window_.reset();
    inPlaceActive_ = false;
    // The Ex notification goes out whenever the windowless interface was found, even if the
    // control ended up windowed, matching the OnInPlaceActivateEx call.
    if (windowlessSite_)
        windowlessSite_->OnInPlaceDeactivateEx(TRUE);
    else if (inPlaceSite_)
        inPlaceSite_->OnInPlaceDeactivate();
    windowless_ = false;
    windowlessSite_.reset();
    inPlaceSite_.reset();
    inPlaceFrame_.reset();
    return S_OK;
}

// IOleWindow, IOleInPlaceObject

STDMETHODIMP FlashControl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = window_.get();
    // A windowless control has no window and answers E_FAIL.
    return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP FlashControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP FlashControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    // The position is kept even when windowless, where ToControlPoint subtracts it from message
    // coordinates.
    position_ = *position;
    if (window_)
        ::MoveWindow(window_.get(), position_.left, position_.top, position_.right - position_.left,
                     position_.bottom - position_.top, TRUE);
    Invalidate();
    return S_OK;
}

STDMETHODIMP FlashControl::ReactivateAndUndo() { return E_NOTIMPL; }

STDMETHODIMP FlashControl::GetDropTarget(IDropTarget** target) {
    if (target) *target = nullptr;
    return E_NOTIMPL;
}

// Input. Windowless containers hand their messages in through
// OnWindowMessage; the windowed control gets them in its own window.

STDMETHODIMP FlashControl::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Guarded([&] {
        // A movie's action may make the container release the control.
        AddRef();
        auto release = ax::ScopeExit([this] { Release(); });
        std::optional<LRESULT> handled = HandleInput(message, wParam, lParam);
        if (result) *result = handled.value_or(0);
        // S_FALSE tells the container the message was not handled, and *result is then 0.
        return handled ? S_OK : S_FALSE;
    });
}

// Example: when windowless with position_.left 100, a click at container x 130 becomes x 30.
POINT FlashControl::ToControlPoint(LPARAM lParam) const {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (windowless_) {
        // Windowless messages come in the container window's coordinates.
        point.x -= position_.left;
        point.y -= position_.top;
    }
    return point;
}

void FlashControl::SetMouseCapture(bool capture) {
    // A request for the current state does nothing, so capture is taken and released only once per
    // press.
    if (capture == mouseCaptured_) return;
    mouseCaptured_ = capture;
    if (windowless_ && windowlessSite_)
        windowlessSite_->SetCapture(capture ? TRUE : FALSE);
    else if (window_ && capture)
        ::SetCapture(window_.get());
    else if (window_)
        ::ReleaseCapture();
}

std::optional<LRESULT> FlashControl::HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled messages return 0 unless a case sets another value. nullopt means not handled.
    std::optional<LRESULT> handled = 0;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    // A double click reaches the player as another left-button press.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
        if (!player_) return std::nullopt;
        POINT point = ToControlPoint(lParam);
        MouseEvent event = message == WM_MOUSEMOVE   ? MouseEvent::Move
                           : message == WM_LBUTTONUP ? MouseEvent::LeftUp
                                                     : MouseEvent::LeftDown;
        // Capture keeps move and up messages coming when the pointer leaves the control during a
        // drag.
        if (event == MouseEvent::LeftDown) SetMouseCapture(true);
        if (event == MouseEvent::LeftUp) SetMouseCapture(false);
        player_->Mouse(event, point.x, point.y);
        break;
    }
    case WM_MOUSELEAVE:
        // Leave counts as handled even without a player.
        if (player_) player_->Mouse(MouseEvent::Leave, 0, 0);
        break;
    case WM_KEYDOWN:
        if (!player_) return std::nullopt;
        player_->KeyDown(static_cast<int>(wParam), KeyCharacter(static_cast<UINT>(wParam), lParam));
        break;
    case WM_KEYUP:
        if (!player_) return std::nullopt;
        player_->KeyUp(static_cast<int>(wParam));
        break;
    case WM_CHAR:
        // Characters came with WM_KEYDOWN already.
        if (!player_) return std::nullopt;
        break;
    case WM_RBUTTONDOWN:
        // When a menu exists, the press is swallowed so the menu opens on the release.
        if (!menu_) return std::nullopt;
        break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
        if (!menu_) return std::nullopt;
        // Both messages use the current cursor position in screen coordinates rather than their
        // lParam.
        POINT screen;
        ::GetCursorPos(&screen);
        ShowContextMenu(screen);
        break;
    }
    case WM_COMMAND:
        // Only menu commands (high word 0) that RunMenuCommand knows are taken. Other items, such
        // as those the host added, stay unhandled.
        if (HIWORD(wParam) != 0 || !RunMenuCommand(LOWORD(wParam))) return std::nullopt;
        break;
    case WM_SETCURSOR:
        // The movie's cursor: a hand over its buttons, an I-beam over input
        // fields, none once hidden.
        if (player_ && player_->CursorHidden)
            ::SetCursor(nullptr);
        else
            ::SetCursor(::LoadCursorA(nullptr, player_ && player_->HandCursor   ? IDC_HAND
                                               : player_ && player_->TextCursor ? IDC_IBEAM
                                                                                : IDC_ARROW));
        // TRUE tells Windows the cursor was set.
        handled = TRUE;
        break;
    default:
        return std::nullopt;
    }
    // Runs after every handled message and after no unhandled one.
    AfterPlayerCall();
    return handled;
}

std::optional<LRESULT> FlashControl::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Nonzero reports the background erased, so Windows paints nothing before DrawInto draws
        // the client rectangle.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        RECT client;
        ::GetClientRect(window, &client);
        DrawInto(dc, client);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A click on the window UI-activates the control before the click itself reaches
        // HandleInput.
        UIActivate();
        return MA_ACTIVATE;
    default: {
        // Other messages take the same input path as the windowless control, holding a reference
        // for the same reason OnWindowMessage does.
        AddRef();
        auto release = ax::ScopeExit([this] { Release(); });
        return HandleInput(message, wParam, lParam);
    }
    }
}

void FlashControl::ShowContextMenu(POINT screenPoint) {
    PlayerMenuState state;
    state.playing = player_ ? player_->IsPlaying() : playing_;
    state.loop = loop_;
    state.zoomedIn = zoomDepth_ > 0;
    // A quality other than these three leaves no quality item checked.
    state.checkedQuality = quality_ == QualityLevel::Low      ? menu_command::QualityLow
                           : quality_ == QualityLevel::Medium ? menu_command::QualityMedium
                           : quality_ == QualityLevel::High   ? menu_command::QualityHigh
                                                              : 0;
    UniqueMenu menu = BuildPlayerMenu(state);
    if (!menu) return;
    // The chosen item comes back as WM_COMMAND to the owner, which hands it
    // to us; the owner also sees the items its host added to the menu.
    HWND owner = window_.get();
    // When windowless, the site's window owns the menu; with neither, no menu is shown.
    if (!owner && inPlaceSite_) inPlaceSite_->GetWindow(&owner);
    if (!owner) return;
    ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, owner,
                     nullptr);
}

bool FlashControl::RunMenuCommand(UINT command) {
    switch (command) {
    case menu_command::ZoomIn:
        // zoomDepth_ counts zoom-ins for the menu's zoomed-in state. It never goes below 0, and
        // ShowAll resets it.
        ++zoomDepth_;
        Zoom(50);
        return true;
    case menu_command::ZoomOut:
        if (zoomDepth_ > 0) --zoomDepth_;
        Zoom(200);
        return true;
    case menu_command::ShowAll:
        zoomDepth_ = 0;
        Zoom(0);
        return true;
    case menu_command::Play:
        // Play toggles, asking the player for its state when one exists.
        if (player_ && player_->IsPlaying())
            Stop();
        else
            Play();
        return true;
    case menu_command::Loop:
        // Loop flips through the property setter.
        put_Loop(loop_ ? VARIANT_FALSE : VARIANT_TRUE);
        return true;
    case menu_command::Rewind:
        Rewind();
        return true;
    case menu_command::Forward:
        Forward();
        return true;
    case menu_command::Back:
        Back();
        return true;
    case menu_command::QualityLow:
        // Quality changes only need a repaint.
        quality_ = QualityLevel::Low;
        Invalidate();
        return true;
    case menu_command::QualityMedium:
        quality_ = QualityLevel::Medium;
        Invalidate();
        return true;
    case menu_command::QualityHigh:
        quality_ = QualityLevel::High;
        Invalidate();
        return true;
    default:
        // Unknown commands return false, so HandleInput leaves that WM_COMMAND unhandled.
        return false;
    }
}

// IOleInPlaceActiveObject

STDMETHODIMP FlashControl::TranslateAccelerator(LPMSG) { return S_FALSE; }
// Frame and document activation, border changes and modal state need no action here.
STDMETHODIMP FlashControl::OnFrameWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP FlashControl::OnDocWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP FlashControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
STDMETHODIMP FlashControl::EnableModeless(BOOL) { return S_OK; }

// IOleControl

STDMETHODIMP FlashControl::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->cb = sizeof(*info);
    // No accelerator table is offered, so the container has no mnemonics to route here.
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP FlashControl::OnMnemonic(MSG*) { return E_NOTIMPL; }
// Ambient property changes and FreezeEvents need no action here.
STDMETHODIMP FlashControl::OnAmbientPropertyChange(DISPID) { return S_OK; }
STDMETHODIMP FlashControl::FreezeEvents(BOOL) { return S_OK; }

// IConnectionPointContainer

STDMETHODIMP FlashControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (points) *points = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FlashControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Only the event dispinterface has a connection point.
    if (iid != DIID_ShockwaveFlashEvents) return CONNECT_E_NOCONNECTION;
    *point = &events_;
    events_.AddRef();
    return S_OK;
}

} // namespace axplayer
