/*
 * Frames a form with skin pictures by putting FormEdgeWindowProc in front of the form's own window
 * procedure and keeping the frame composed at the current client size. Refresh is the central
 * step: it composes the frame with Prepare, hooks or unhooks to match, and repaints. The setters
 * and LoadFromStream all end in Refresh. While hooked, WindowProc paints the frame on erase and
 * paint, answers hit tests with sizing bands and caption dragging, and redoes the frame on every
 * size change. The window property kEdgeProperty is how the shared static procedure finds its
 * object, and previous_ being non-null is what Hooked means.
 */
#include "skin/orv_form_edge.h"

#include <windowsx.h>

#include <algorithm>

#include "base/unique_handle.h"

namespace ax {
namespace {

// The window property that leads the frame's window procedure to its object.
constexpr char kEdgeProperty[] = "AX.FormEdge";
// ApplyTransparency's private request: paint the frame with its background
// into the given DC whatever DrawBackground says.
constexpr LPARAM kTransparencyRequest = -14;

// COLORREF keeps red in its low byte; this reorders to 0xRRGGBB, so RGB(1,2,3) becomes 0x010203.
uint32_t ToPixel(COLORREF colour) {
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

} // namespace

TOrvFormEdge::~TOrvFormEdge() { Unhook(); }

void TOrvFormEdge::SetActive(bool active) {
    // Setting the current state again does nothing. Activating only hooks if Prepare succeeds in
    // Refresh.
    if (active == active_) return;
    active_ = active;
    if (active)
        Refresh();
    else
        Unhook();
}

void TOrvFormEdge::SetSizingWidth(int32_t width) {
    // A negative width is ignored. The corner zone is derived again each time so the hit test's
    // corners follow the band width.
    if (width < 0) return;
    sizingWidth_ = width;
    cornerZone_ = CornerZoneFor(width);
}

void TOrvFormEdge::SetPicture(FramePicture which, SkinImage picture) {
    scheme_.pictures[which] = std::move(picture);
    Refresh();
}

void TOrvFormEdge::LoadFromStream(std::span<const uint8_t> bytes) {
    // The ScopeExit runs Refresh even when ReadBorderScheme throws, so the frame is prepared again
    // in every case.
    ScopeExit refreshAfter([this] { Refresh(); });
    scheme_ = ReadBorderScheme(bytes);
}

Size TOrvFormEdge::ClientSize() const {
    RECT client{};
    ::GetClientRect(owner_, &client);
    return {client.right, client.bottom};
}

Rect TOrvFormEdge::ClientArea() const {
    // Only a hooked, active frame has a valid clientArea_. Otherwise the whole client rectangle,
    // from (0,0) to its size, is returned.
    if (active_ && Hooked()) return clientArea_;
    const Size client = ClientSize();
    return {0, 0, client.cx, client.cy};
}

void TOrvFormEdge::Refresh() {
    if (active_) {
        // A scheme whose pictures cannot be used unhooks the frame rather than leaving a stale one
        // in place.
        if (Prepare())
            Hook();
        else
            Unhook();
    }
    ::InvalidateRect(owner_, nullptr, TRUE);
}

bool TOrvFormEdge::Prepare() {
    if (!owner_ || !FramePicturesUsable(scheme_)) return false;
    const Size client = ClientSize();
    // The frame is composed over FormColor at the client size. frameSize_ records that size for
    // DrawFrame's clipping.
    frame_ = SkinBitmap(ComposeFrame(scheme_, client, ToPixel(FormColor), true));
    frameSize_ = client;
    clientArea_ = FrameClientArea(scheme_, client);
    return true;
}

void TOrvFormEdge::Hook() {
    // Already hooked: the window region is only cut again, because the size or scheme may have
    // changed.
    if (Hooked()) {
        ApplyTransparency(scheme_.Transparent);
        return;
    }
    // The property is set before the procedure is swapped, so the first message through
    // FormEdgeWindowProc already finds this object.
    if (!owner_) return;
    ::SetPropA(owner_, kEdgeProperty, this);
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormEdgeWindowProc)));
    ApplyTransparency(scheme_.Transparent);
}

void TOrvFormEdge::Unhook() {
    if (!Hooked()) return;
    ::SetWindowLongPtrA(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    ::RemovePropA(owner_, kEdgeProperty);
    previous_ = nullptr;
    // Clearing previous_ first makes Hooked false. The region is dropped only when the scheme had
    // cut one.
    if (scheme_.Transparent) ApplyTransparency(false);
    ::InvalidateRect(owner_, nullptr, TRUE);
}

void TOrvFormEdge::ApplyTransparency(bool on) {
    if (!on) {
        ::SetWindowRgn(owner_, nullptr, TRUE);
        return;
    }
    // The frame over its background, cut where it shows the transparent colour.
    const SkinImage shape = ComposeFrame(scheme_, ClientSize(), ToPixel(FormColor), true);
    UniqueGdiObject region(
        RegionFromRuns(RegionRuns(shape, scheme_.TransparentColor, scheme_.TransparentColorTolerance)));
    if (region) GiveWindowRegion(owner_, std::move(region), true);
}

int32_t TOrvFormEdge::HitTest(POINT p) const {
    RECT bounds{};
    ::GetWindowRect(owner_, &bounds);
    FrameHitInput in;
    // The hit test works on the whole window's size, while the point stays in client coordinates.
    in.owner = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    in.x = p.x;
    in.y = p.y;
    in.sizingWidth = sizingWidth_;
    in.cornerZone = cornerZone_;
    in.edgeTopHeight = scheme_.pictures[kFrameEdgeTop].height;
    in.enabledControlAt = ControlAt && ControlAt(p, false) != kNoControl;
    in.maximized = ::IsZoomed(owner_) != FALSE;
    return FrameHitTest(in);
}

void TOrvFormEdge::PaintFrame(HDC dc) const {
    if (!active_ || !Hooked()) return;
    // SaveDC and RestoreDC keep DrawFrame's changes to the DC from reaching the form's own
    // painting.
    const int saved = ::SaveDC(dc);
    DrawFrame(dc, DrawBackground);
    ::RestoreDC(dc, saved);
}

void TOrvFormEdge::DrawFrame(HDC dc, bool withBackground) const {
    if (!frame_) return;
    // The composed frame has the background (or the form's colour) under it.
    if (withBackground) {
        frame_.Draw(dc, 0, 0, {0, 0, frameSize_.cx, frameSize_.cy});
        return;
    }
    // Without background, only the frame's pieces are copied, each clipped to the frame. For
    // example, a piece {-3,0,10,20} on an 800×600 frame draws {0,0,10,20}, and the client area is
    // left untouched.
    for (const Rect& piece : FramePieceRects(scheme_, frameSize_)) {
        const Rect part{std::max(piece.left, 0), std::max(piece.top, 0), std::min(piece.right, frameSize_.cx),
                        std::min(piece.bottom, frameSize_.cy)};
        frame_.Draw(dc, part.left, part.top, part);
    }
}

LRESULT TOrvFormEdge::CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::CallWindowProcA(previous_, owner_, message, wParam, lParam);
}

LRESULT CALLBACK TOrvFormEdge::FormEdgeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* edge = static_cast<TOrvFormEdge*>(::GetPropA(window, kEdgeProperty));
    // Without a hooked object, the default procedure answers.
    if (!edge || !edge->previous_) return ::DefWindowProcA(window, message, wParam, lParam);
    try {
        return edge->WindowProc(message, wParam, lParam);
    } catch (const std::exception&) {
        // Nothing may cross the system's callback; the form carries on.
        return edge->previous_ ? edge->CallPrevious(message, wParam, lParam) : 0;
    }
}

LRESULT TOrvFormEdge::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // BeforeMessage or Refresh can unhook during this call and clear previous_. The copy still
    // lets the message reach the form's original procedure.
    const WNDPROC previous = previous_;
    if (LRESULT result = 0; BeforeMessage && BeforeMessage(message, wParam, lParam, result)) return result;
    if (!previous_) return ::CallWindowProcA(previous, owner_, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        // The frame is painted only when the message carries a DC in wParam.
        if (wParam) PaintFrame(reinterpret_cast<HDC>(wParam));
        return CallPrevious(message, wParam, lParam);
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        const Size client = ClientSize();
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, 0, 0, client.cx, client.cy);
        // Clipped to the client area. Returning 1 tells the system the background is erased, and
        // kTransparencyRequest forces the background in.
        DrawFrame(dc, DrawBackground || lParam == kTransparencyRequest);
        ::RestoreDC(dc, saved);
        return 1;
    }
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(owner_, &p);
        // With no sizing band, everything starts as client. A client answer is offered to the
        // form, and if it stays client, a free point or one the drag query allows becomes
        // HTCAPTION so the system drags the form.
        LRESULT result = sizingWidth_ > 0 ? HitTest(p) : HTCLIENT;
        if (result == HTCLIENT) result = CallPrevious(message, wParam, lParam);
        if (result == HTCLIENT && WindowDragging) {
            const int control = ControlAt ? ControlAt(p, true) : kNoControl;
            bool allow = control == kNoControl;
            if (OnDragQuery) OnDragQuery(control, allow);
            if (allow) result = HTCAPTION;
        }
        return result;
    }
    case WM_SIZE: {
        // Refresh runs before the form's handler so it sees the frame and client area at the new
        // size, and again afterwards. Either call may unhook, hence the fallback to the saved
        // procedure.
        Refresh();
        const LRESULT result = previous_ ? CallPrevious(message, wParam, lParam)
                                         : ::CallWindowProcA(previous, owner_, message, wParam, lParam);
        Refresh();
        return result;
    }
    case WM_NCDESTROY: {
        // The form goes: its window procedure and region go with it.
        const LRESULT result = CallPrevious(message, wParam, lParam);
        ::RemovePropA(owner_, kEdgeProperty);
        // The window is being destroyed, so the procedure is not restored. Only the property and
        // the hooked state are cleared.
        previous_ = nullptr;
        return result;
    }
    default:
        return CallPrevious(message, wParam, lParam);
    }
}

} // namespace ax
