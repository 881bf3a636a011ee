#include "window/frame_renderer.h"

namespace ax {
namespace {

Rect WindowBounds(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A memory DC with the frame buffer selected, released at scope end.
class BufferDC {
public:
    explicit BufferDC(HBITMAP buffer) : dc_(::CreateCompatibleDC(nullptr)), select_(dc_.get(), buffer) {}
    HDC get() const { return dc_.get(); }

private:
    UniqueDC dc_;
    ScopedSelectObject select_;
};

// Validates the window and clears the busy mark whatever happened in between.
class FrameGuard {
public:
    FrameGuard(HWND window, bool& busy) : window_(window), busy_(busy) { busy_ = true; }
    ~FrameGuard() {
        PAINTSTRUCT ps;
        ::BeginPaint(window_, &ps);
        ::EndPaint(window_, &ps);
        busy_ = false;
    }

private:
    HWND window_;
    bool& busy_;
};

// Hands the layered window its picture, telling the system which part of it
// changed where it can be told (the rest of the window's picture stays as
// it was), so that only that part is copied and shown anew. Both functions
// are looked up by name: the program does not import them.
BOOL PublishLayered(HWND window, POINT destination, SIZE size, HDC source, const RECT& dirty) {
    using IndirectUpdate = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);
    using Update = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
    static const HMODULE user = ::GetModuleHandleA("user32.dll");
    static const IndirectUpdate indirect = ProcAddress<IndirectUpdate>(user, "UpdateLayeredWindowIndirect");
    static const Update update = ProcAddress<Update>(user, "UpdateLayeredWindow");
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (!indirect)
        return update && update(window, nullptr, &destination, &size, source, &origin, 0, &blend, ULW_ALPHA);
    UPDATELAYEREDWINDOWINFO info{sizeof info, nullptr, &destination, &size, source, &origin, 0, &blend, ULW_ALPHA,
                                 &dirty};
    return indirect(window, &info);
}

} // namespace

FrameRenderer::FrameRenderer(HWND window, TShockwaveFlash& flash, PendingMoveState& move)
    : window_(window), flash_(flash), move_(move) {
    flash_.OnRepaintAsked([this](const RECT* rect) {
        contentChanged_ = true;
        if (!rect) {
            changedAll_ = true;
            return;
        }
        RECT part = *rect;
        const RECT& control = flash_.Bounds();
        ::OffsetRect(&part, -control.left, -control.top);
        ::UnionRect(&changedPart_, &changedPart_, &part);
    });
}

FrameRenderer::~FrameRenderer() { flash_.OnRepaintAsked(nullptr); }

Size FrameRenderer::ControlSize() const {
    const RECT& b = flash_.Bounds();
    return {b.right - b.left, b.bottom - b.top};
}

bool FrameRenderer::PublishedFrameHolds(const Rect& window) const {
    return !contentChanged_ && frameBuffer_ && bufferSize_.cx == ControlSize().cx &&
           bufferSize_.cy == ControlSize().cy && publishedSize_.cx == window.Width() &&
           publishedSize_.cy == window.Height();
}

RECT FrameRenderer::TakeChangedPart() {
    RECT part{0, 0, std::max(lastFrameRect_.Width(), 0), std::max(lastFrameRect_.Height(), 0)};
    const bool samePicture =
        publishedSize_.cx == lastFrameRect_.Width() && publishedSize_.cy == lastFrameRect_.Height();
    if (!changedAll_ && samePicture) ::IntersectRect(&part, &changedPart_, &part);
    changedPart_ = {};
    changedAll_ = false;
    contentChanged_ = false;
    publishedSize_ = {lastFrameRect_.Width(), lastFrameRect_.Height()};
    return part;
}

void FrameRenderer::RenderPart(HDC buffer, const RECT& part) {
    const Size control = ControlSize();
    ::IntersectClipRect(buffer, part.left, part.top, part.right, part.bottom);
    RenderMovie(buffer, {0, 0, control.cx, control.cy}, false);
    ::SelectClipRgn(buffer, nullptr);
}

void FrameRenderer::WithLastFrame(const std::function<void(HDC dc, const RECT& part)>& use) const {
    if (!frameBuffer_ || lastFrameRect_.Width() < 1 || lastFrameRect_.Height() < 1) return;
    BufferDC memory(static_cast<HBITMAP>(frameBuffer_.get()));
    use(memory.get(), {0, 0, std::min(lastFrameRect_.Width(), bufferSize_.cx),
                       std::min(lastFrameRect_.Height(), bufferSize_.cy)});
}

void FrameRenderer::CreateFrameBuffer() {
    contentChanged_ = true;
    changedAll_ = true;
    shapes_.Clear();
    shownSlot_.reset();
    publishedSize_ = {};
    frameBuffer_.reset();
    bits_ = nullptr;
    bufferSize_ = ControlSize();
    backgroundCopy_.assign(size_t(std::max(bufferSize_.cx, 0)) * size_t(std::max(bufferSize_.cy, 0)), 0);
    if (bufferSize_.cx <= 0 || bufferSize_.cy <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bufferSize_.cx;
    info.bmiHeader.biHeight = bufferSize_.cy; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    WindowDC screen(nullptr);
    UniqueDC memory(::CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    frameBuffer_.reset(::CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
    ::GdiFlush();
}

void FrameRenderer::RequestMove(bool value, bool framed) {
    if (value && !move_.PendingMove) {
        move_.PendingMove = true;
        if (framed)
            ::PostMessageA(window_, kCarryOutMove, 0, 0);
        else
            ::RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
        return;
    }
    move_.PendingMove = value;
}

void FrameRenderer::CarryOutPendingMove() {
    if (!move_.PendingMove) return;
    ::SetWindowPos(window_, nullptr, move_.PendingLeft, move_.PendingTop, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ::SendMessageA(window_, WM_MOVE, 0, 0);
    lastFrameRect_ = WindowBounds(window_);
    move_.PendingMove = false;
}

void FrameRenderer::RenderMovie(HDC dc, const Rect& area, bool center) {
    if (!center) {
        flash_.Draw(dc, ToRECT(area));
        return;
    }
    const Size control = ControlSize();
    const int32_t x = std::max(area.left + (area.Width() - control.cx) / 2, area.left);
    const int32_t y = std::max(area.top + (area.Height() - control.cy) / 2, area.top);
    const RECT bounds{x, y, x + control.cx, y + control.cy};
    flash_.Draw(dc, bounds);
    if (x <= 0 && y <= 0) return;
    // The eight areas around the movie: corners and sides.
    const int32_t xs[] = {area.left, bounds.left, bounds.right, area.right};
    const int32_t ys[] = {area.top, bounds.top, bounds.bottom, area.bottom};
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1) continue;
            RECT r{xs[col], ys[row], xs[col + 1], ys[row + 1]};
            if (r.right > r.left && r.bottom > r.top) ::FillRect(dc, &r, black);
        }
}

void FrameRenderer::LayeredFrameUpdate(const Rect& movieArea) {
    if (paintBusy_) return;
    FrameGuard guard(window_, paintBusy_);
    if (!frameBuffer_) CreateFrameBuffer();
    if (!frameBuffer_) return;
    lastFrameRect_ = WindowBounds(window_);
    if (PublishedFrameHolds(lastFrameRect_)) {
        // The layered window keeps its picture: moving it is all there is to do.
        if (move_.PendingMove) {
            ::MoveWindow(window_, move_.PendingLeft, move_.PendingTop, lastFrameRect_.Width(), lastFrameRect_.Height(),
                         FALSE);
            ::SendMessageA(window_, WM_MOVE, 0, 0);
            move_.PendingMove = false;
            lastFrameRect_ = WindowBounds(window_);
        }
        return;
    }
    // Only the part the control changed is drawn anew; the rest of the
    // buffer still holds the last frame as it was published.
    const RECT part = TakeChangedPart();
    BufferDC memory(static_cast<HBITMAP>(frameBuffer_.get()));
    POINT destination{lastFrameRect_.left, lastFrameRect_.top};
    if (move_.PendingMove) destination = {move_.PendingLeft, move_.PendingTop};
    // With new players the copy of the desktop below covers the whole part,
    // so the black under it is only needed where that copy fails.
    bool desktopCopied = false;
    if (NewPlayerRendering) {
        WindowDC screen(nullptr);
        desktopCopied = ::BitBlt(memory.get(), part.left, part.top, part.right - part.left, part.bottom - part.top,
                                 screen.get(), destination.x + part.left, destination.y + part.top, SRCCOPY);
    }
    if (!desktopCopied) {
        RECT area = ToRECT(movieArea);
        ::IntersectRect(&area, &area, &part);
        ::FillRect(memory.get(), &area, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    if (lastFrameRect_.Width() < 1 || lastFrameRect_.Height() < 1) return;

    SIZE size{lastFrameRect_.Width(), lastFrameRect_.Height()};
    const int32_t right = std::min<int32_t>(part.right, bufferSize_.cx);
    const int32_t bottom = std::min<int32_t>(part.bottom, bufferSize_.cy);

    if (NewPlayerRendering) {
        // Let the player blend its edges with the real desktop, then take
        // away every pixel it left as it was.
        ::GdiFlush();
        for (int32_t y = part.top; y < bottom; ++y) {
            size_t row = size_t(bufferSize_.cy - 1 - y) * size_t(bufferSize_.cx);
            for (int32_t x = part.left; x < right; ++x) {
                // Exactly 0xFE: a screen copy that already holds this window
                // (as under Wine) brings alpha 0xFF, which the player's own
                // opaque pixels would then match.
                uint32_t& px = bits_[row + size_t(x)];
                px = (px & 0x00FFFFFFu) | 0xFE000000u;
                backgroundCopy_[row + size_t(x)] = px;
            }
        }
    }
    RenderPart(memory.get(), part);
    if (NewPlayerRendering) {
        ::GdiFlush();
        for (int32_t y = part.top; y < bottom; ++y) {
            size_t row = size_t(bufferSize_.cy - 1 - y) * size_t(bufferSize_.cx);
            for (int32_t x = part.left; x < right; ++x)
                if (bits_[row + size_t(x)] == backgroundCopy_[row + size_t(x)]) bits_[row + size_t(x)] = 0;
        }
    }
    // Nothing drawn anew (a repaint asked for an empty part): the whole
    // picture is handed over again.
    const RECT dirty = ::IsRectEmpty(&part) ? RECT{0, 0, size.cx, size.cy} : part;
    if (!PublishLayered(window_, destination, size, memory.get(), dirty)) ::MessageBeep(0);
    if (move_.PendingMove) {
        ::MoveWindow(window_, move_.PendingLeft, move_.PendingTop, size.cx, size.cy, TRUE);
        ::SendMessageA(window_, WM_MOVE, 0, 0);
        move_.PendingMove = false;
    }
}

HRGN FrameRenderer::RegionFor(const AlphaRegion& shape) {
    std::vector<uint8_t>& block = regionBlock_;
    block.resize(sizeof(RGNDATAHEADER) + shape.runs.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(block.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(shape.runs.size());
    header->nRgnSize = 0;
    header->rcBound = ToRECT(shape.bound);
    auto* rects = reinterpret_cast<RECT*>(block.data() + sizeof(RGNDATAHEADER));
    for (size_t i = 0; i < shape.runs.size(); ++i) rects[i] = ToRECT(shape.runs[i]);
    return ::ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
}

UniqueGdiObject FrameRenderer::RegionOfFrame(bool& keep) {
    keep = false;
    if (!RegionFromAlpha(bits_, bufferSize_.cx, bufferSize_.cy, shape_)) {
        shownSlot_.reset();
        return {};
    }
    const ShapeCache::Slot slot = shapes_.Find(shape_.runs);
    if (slot.found && shownSlot_ == slot.index) {
        keep = true;
        return {};
    }
    UniqueGdiObject& made = shapeRegions_[slot.index];
    if (!slot.found) made.reset(RegionFor(shape_));
    UniqueGdiObject copy(made ? ::CreateRectRgn(0, 0, 0, 0) : nullptr);
    if (!copy || ::CombineRgn(static_cast<HRGN>(copy.get()), static_cast<HRGN>(made.get()), nullptr, RGN_COPY) ==
                     ERROR) {
        // No region to give: the whole window shows, and nothing is taken as known.
        shapes_.Clear();
        shownSlot_.reset();
        return {};
    }
    shownSlot_ = slot.index;
    return copy;
}

void FrameRenderer::ColorKeyFrameUpdate(const Rect& movieArea) {
    if (paintBusy_) return;
    paintBusy_ = true;
    lastFrameRect_ = WindowBounds(window_);
    if (!frameBuffer_) CreateFrameBuffer();
    PAINTSTRUCT ps{};
    HDC paintDC = nullptr;
    struct Finally {
        FrameRenderer& r;
        HDC& paintDC;
        PAINTSTRUCT& ps;
        ~Finally() {
            r.paintBusy_ = false;
            r.move_.PendingMove = false;
            if (paintDC) ::EndPaint(r.window_, &ps);
            ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            r.ColorKeyFrameActive = false;
        }
    } finally{*this, paintDC, ps};
    if (!frameBuffer_) {
        ::ValidateRect(window_, nullptr);
        return;
    }
    BufferDC memory(static_cast<HBITMAP>(frameBuffer_.get()));
    // An unchanged frame keeps its picture in the buffer and its region on
    // the window: only the copy into the window (uncovered, or moved) is
    // done again.
    const bool redraw = !PublishedFrameHolds(lastFrameRect_);
    UniqueGdiObject region;
    bool sameShape = false;
    if (redraw) {
        const RECT part = TakeChangedPart();
        {
            UniqueGdiObject brush(::CreateSolidBrush(KeyColor));
            RECT area = ToRECT(movieArea);
            ::IntersectRect(&area, &area, &part);
            ::FillRect(memory.get(), &area, static_cast<HBRUSH>(brush.get()));
        }
        RenderPart(memory.get(), part);
        ::GdiFlush();
        region = RegionOfFrame(sameShape);
    }

    ColorKeyFrameActive = true;
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    if (move_.PendingMove) ::SendMessageA(window_, kCarryOutMove, 0, 0);
    // The new region goes on before the paint begins: the paint then covers
    // the repaint that setting it asks for, and the paint DC is made for the
    // window's new shape once instead of being made again for it before the
    // copy. The region and the picture still come out together, at the
    // raised priority.
    if (redraw && !sameShape) GiveWindowRegion(window_, std::move(region), true);
    paintDC = ::BeginPaint(window_, &ps);
    if (redraw) {
        ::BitBlt(paintDC, 0, 0, lastFrameRect_.Width(), lastFrameRect_.Height(), memory.get(), 0, 0, SRCCOPY);
    } else {
        // The window still shows the frame except where it was uncovered.
        const RECT& r = ps.rcPaint;
        ::BitBlt(paintDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), r.left, r.top, SRCCOPY);
    }
}

} // namespace ax
