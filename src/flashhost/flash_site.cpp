/*
 * Implements, on one reference-counted object tied to one parent window, the container interfaces
 * the Flash control calls back into. The control's activation calls decide which of its in-place
 * interfaces the site holds, and deactivation releases them again. Capture, device contexts and
 * repaint requests are all served through the parent window, and each repaint is first reported to
 * RepaintAsked and InvalidateNotifyMessage.
 */
#include "flashhost/flash_site.h"

namespace ax {

STDMETHODIMP FlashSite::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IOleWindow can be reached through both the in-place site and the frame, so the in-place
    // site's base is picked to keep the conversion unambiguous; IOleInPlaceFrame also answers for
    // the UI window.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx ||
             iid == IID_IOleInPlaceSiteWindowless)
        *out = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
        *out = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IOleControlSite)
        *out = static_cast<IOleControlSite*>(this);
    else
        return E_NOINTERFACE;
    // A successful query hands out a new reference, as COM requires of QueryInterface.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FlashSite::Release() {
    // refs_ starts at 1, the creator's reference, and the destructor is private, so the last
    // Release is the only way the site goes away.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP FlashSite::GetMoniker(DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FlashSite::GetContainer(IOleContainer** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP FlashSite::GetExtendedControl(IDispatch** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FlashSite::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = parent_;
    return parent_ ? S_OK : E_FAIL;
}

void FlashSite::TakeInPlaceObject(bool windowless) {
    // Cleared first, so an interface the control does not offer ends up null rather than left over
    // from an earlier activation.
    inPlace_.reset();
    windowless_.reset();
    active_.reset();
    if (!Control) return;
    if (windowless) Control->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless_.put_void());
    Control->QueryInterface(IID_IOleInPlaceObject, inPlace_.put_void());
    Control->QueryInterface(IID_IOleInPlaceActiveObject, active_.put_void());
}

STDMETHODIMP FlashSite::OnUIActivate() {
    uiActive_ = true;
    return S_OK;
}

STDMETHODIMP FlashSite::OnUIDeactivate(BOOL) {
    // No menus are shared with the player, so there is none to take back.
    uiActive_ = false;
    return S_OK;
}

STDMETHODIMP FlashSite::SetFocus(BOOL) {
    hasFocus_ = true;
    return S_OK;
}

STDMETHODIMP FlashSite::OnInPlaceActivate() {
    // Plain activation is never windowless, whatever WindowlessSwitch says.
    TakeInPlaceObject(false);
    return S_OK;
}

STDMETHODIMP FlashSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD) {
    if (noRedraw) *noRedraw = FALSE;
    TakeInPlaceObject(WindowlessSwitch);
    return S_OK;
}

STDMETHODIMP FlashSite::OnInPlaceDeactivate() {
    inPlace_.reset();
    windowless_.reset();
    active_.reset();
    uiActive_ = false;
    return S_OK;
}

STDMETHODIMP FlashSite::DeactivateAndUndo() {
    if (inPlace_) inPlace_->UIDeactivate();
    return S_OK;
}

STDMETHODIMP FlashSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                         LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame is this site itself; the caller receives its own reference to release.
    AddRef();
    *doc = nullptr;
    *pos = Bounds;
    *clip = {0, 0, 32767, 32767};
    info->fMDIApp = FALSE;
    info->hwndFrame = ::GetAncestor(parent_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP FlashSite::OnPosRectChange(LPCRECT rect) {
    if (!rect) return E_POINTER;
    RECT clip{0, 0, 32767, 32767};
    // The new rectangle goes straight to the player; Bounds is not changed here.
    if (inPlace_) inPlace_->SetObjectRects(rect, &clip);
    return S_OK;
}

STDMETHODIMP FlashSite::SetCapture(BOOL capture) {
    if (capture)
        ::SetCapture(parent_);
    else
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP FlashSite::GetDC(LPCRECT rect, DWORD flags, HDC* dc) {
    if (!dc) return E_POINTER;
    *dc = ::GetDC(parent_);
    // A context meant for drawing is clipped to the control and to the asked rectangle; no-draw
    // and offscreen requests get it unclipped.
    if (!(flags & (OLEDC_NODRAW | OLEDC_OFFSCREEN))) {
        ::IntersectClipRect(*dc, Bounds.left, Bounds.top, Bounds.right, Bounds.bottom);
        if (rect) ::IntersectClipRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
        if (flags & OLEDC_PAINTBKGND) ::SendMessageA(parent_, WM_ERASEBKGND, WPARAM(*dc), 0);
    }
    return S_OK;
}

STDMETHODIMP FlashSite::ReleaseDC(HDC dc) {
    ::ReleaseDC(parent_, dc);
    return S_OK;
}

STDMETHODIMP FlashSite::InvalidateRect(LPCRECT rect, BOOL) {
    // Whatever rectangle is asked for, the whole parent is invalidated without erasing; only
    // RepaintAsked learns the rectangle.
    if (RepaintAsked) RepaintAsked(rect);
    ::SendMessageA(parent_, InvalidateNotifyMessage, 0, 0);
    ::InvalidateRect(parent_, nullptr, FALSE);
    return S_OK;
}

STDMETHODIMP FlashSite::InvalidateRgn(HRGN, BOOL erase) {
    // The region is not passed on, so it counts as a request for the whole area.
    if (RepaintAsked) RepaintAsked(nullptr);
    ::InvalidateRect(parent_, nullptr, erase);
    return S_OK;
}

} // namespace ax
