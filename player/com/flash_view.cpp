// IViewObjectEx: drawing the current frame into the container's DC.
#include <algorithm>
#include <cwchar>

#include "com_guard.h"
#include "flash_control.h"
#include "render/painter.h"

namespace axplayer {
namespace {

constexpr uint32_t kMovieDefaultBackground = 0xFFFFFF;

// Tests count the draws from outside the process: AX_DRAW_COUNTER names a
// shared memory block whose first word counts them.
void CountDraw() {
    static LONG* counter = [] {
        char name[128] = {};
        DWORD length = ::GetEnvironmentVariableA("AX_DRAW_COUNTER", name, sizeof(name));
        if (length == 0 || length >= sizeof(name)) return static_cast<LONG*>(nullptr);
        // Kept for the life of the process, as the counter is.
        HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
        return mapping ? static_cast<LONG*>(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LONG))) : nullptr;
    }();
    if (counter) ::InterlockedIncrement(counter);
}

// The 32-bit DIB section selected into dc, if that is what it draws on.
bool SelectedDib32(HDC dc, DIBSECTION& dib) {
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || ::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib)) return false;
    return dib.dsBm.bmBitsPixel == 32 && dib.dsBm.bmBits != nullptr && dib.dsBm.bmWidth > 0 && dib.dsBm.bmHeight > 0;
}

// Whether row 0 in memory is the top row. GetObject reports a positive
// height for top-down DIB sections too, so where that is unclear we ask GDI
// to set the top-left pixel and see which row changes, then restore it.
bool IsTopDown(HDC dc, const DIBSECTION& dib) {
    if (dib.dsBmih.biHeight < 0) return true;
    if (dib.dsBm.bmHeight == 1) return false;
    auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
    uint32_t& firstRow = bits[0];
    uint32_t& lastRow = bits[static_cast<ptrdiff_t>(dib.dsBm.bmHeight - 1) * (dib.dsBm.bmWidthBytes / 4)];
    uint32_t savedFirst = firstRow, savedLast = lastRow;
    int state = ::SaveDC(dc);
    ::SetMapMode(dc, MM_TEXT);
    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    ::SetWindowOrgEx(dc, 0, 0, nullptr);
    ::SelectClipRgn(dc, nullptr);
    ::SetPixelV(dc, 0, 0, (::GetPixel(dc, 0, 0) & 0xFFFFFF) ^ 0x000001);
    ::GdiFlush();
    bool topDown = firstRow != savedFirst;
    ::RestoreDC(dc, state);
    firstRow = savedFirst;
    lastRow = savedLast;
    return topDown;
}

} // namespace

bool FlashControl::Opaque() const { return _wcsicmp(wmode_.c_str(), L"Transparent") != 0; }

uint32_t FlashControl::BackgroundArgb() const {
    uint32_t rgb = backgroundColor_ >= 0 ? static_cast<uint32_t>(backgroundColor_)
                   : player_             ? player_->Info().backgroundRgb
                                         : kMovieDefaultBackground;
    return 0xFF000000u | (rgb & 0xFFFFFF);
}

int FlashControl::EngineQuality() const {
    switch (quality_) {
    case QualityLevel::Low:
    case QualityLevel::AutoLow:
        return 0;
    case QualityLevel::Medium:
        return 1;
    case QualityLevel::Best:
        return 3;
    default:
        return 2;
    }
}

// Pixels are premultiplied 0xAARRGGBB words: an opaque window mode paints the
// background first, a transparent one leaves what the movie does not cover.
void FlashControl::RenderFrame(FrameDib& target) {
    const int width = target.Width(), height = target.Height();
    if (Opaque()) std::fill_n(target.Bits(), static_cast<size_t>(width) * height, BackgroundArgb());
    if (!player_) return;
    GdiCanvas::FrameScope deviceDrawing(*canvas_, target);
    player_->Render(Surface{target.Bits(), width, height, width}, false, EngineQuality());
    // A new size may be news for the movie's scripts on the next frame.
    WakeFrameTimer();
}

PixelRect FlashControl::RedrawPicture(int width, int height) {
    if (player_) player_->NeedsRedraw = false;
    return picture_.Redraw(width, height, [this](FrameDib& target) { RenderFrame(target); });
}

void FlashControl::CompositePicture(uint32_t* topLeft, int rowStepWords, const RECT& part) const {
    const bool opaque = Opaque();
    for (int y = part.top; y < part.bottom; ++y) {
        const uint32_t* src = picture_.Row(y);
        uint32_t* dst = topLeft + static_cast<ptrdiff_t>(y) * rowStepWords;
        if (opaque) {
            std::copy(src + part.left, src + part.right, dst + part.left);
            continue;
        }
        // Pixels GDI wrote (device text, hairlines) carry alpha 0 with their
        // colour: they reach the container as they are, as if drawn there.
        for (int x = part.left; x < part.right; ++x)
            if (src[x]) dst[x] = src[x] >> 24 ? BlendOver(src[x], dst[x]) : src[x];
    }
}

void FlashControl::DrawInto(HDC dc, RECT bounds) {
    ::LPtoDP(dc, reinterpret_cast<POINT*>(&bounds), 2);
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return;

    DIBSECTION dib;
    if (SelectedDib32(dc, dib)) {
        // Straight into the container's frame buffer.
        ::GdiFlush();
        int dibWidth = dib.dsBm.bmWidth;
        int dibHeight = dib.dsBm.bmHeight;
        int stride = dib.dsBm.bmWidthBytes / 4;
        auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
        bool bottomUp = !IsTopDown(dc, dib);
        uint32_t* top = bottomUp ? bits + static_cast<ptrdiff_t>(dibHeight - 1) * stride : bits;
        int rowStep = bottomUp ? -stride : stride;
        auto row = [&](int y) { return top + static_cast<ptrdiff_t>(y) * rowStep; };

        RECT visible;
        RECT whole = {0, 0, dibWidth, dibHeight};
        if (!::IntersectRect(&visible, &bounds, &whole)) return;
        if (::EqualRect(&visible, &bounds)) {
            // At the control's own size the picture of the frame serves.
            if (width == position_.right - position_.left && height == position_.bottom - position_.top) {
                if (!picture_.Holds(width, height) || (player_ && player_->NeedsRedraw)) RedrawPicture(width, height);
                // Containers that redraw part of a frame clip to it; the rest
                // of their buffer holds the frame already.
                RECT part = {0, 0, width, height};
                RECT clip;
                const int clipKind = ::GetClipBox(dc, &clip);
                if (clipKind == NULLREGION) return;
                if (clipKind != ERROR) {
                    ::LPtoDP(dc, reinterpret_cast<POINT*>(&clip), 2);
                    ::OffsetRect(&clip, -bounds.left, -bounds.top);
                    ::IntersectRect(&part, &part, &clip);
                }
                CompositePicture(row(bounds.top) + bounds.left, rowStep, part);
                return;
            }
        }
        // Another size, or the movie reaches past the bitmap: drawn whole
        // over what the bitmap shows, the visible part kept.
        if (!scratch_.Reserve(width, height)) return;
        std::fill_n(scratch_.Bits(), static_cast<size_t>(width) * height, 0u);
        const int visibleWidth = visible.right - visible.left;
        for (int y = visible.top; y < visible.bottom; ++y)
            std::copy_n(row(y) + visible.left, visibleWidth,
                        scratch_.Row(y - bounds.top) + (visible.left - bounds.left));
        RenderFrame(scratch_);
        ::GdiFlush();
        for (int y = visible.top; y < visible.bottom; ++y)
            std::copy_n(scratch_.Row(y - bounds.top) + (visible.left - bounds.left), visibleWidth,
                        row(y) + visible.left);
        return;
    }

    // Any other DC: through our own buffer, starting from what the DC shows
    // where it can be read back.
    if (!scratch_.Reserve(width, height)) return;
    std::fill_n(scratch_.Bits(), static_cast<size_t>(width) * height, 0u);
    if (::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY)
        ::BitBlt(scratch_.Dc(), 0, 0, width, height, dc, bounds.left, bounds.top, SRCCOPY);
    ::GdiFlush();
    RenderFrame(scratch_);
    // Back in logical units for the target DC.
    RECT logical = bounds;
    ::DPtoLP(dc, reinterpret_cast<POINT*>(&logical), 2);
    ::BitBlt(dc, logical.left, logical.top, width, height, scratch_.Dc(), 0, 0, SRCCOPY);
}

STDMETHODIMP FlashControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT rect;
    if (bounds) {
        rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    } else if (windowless_ && inPlaceActive_) {
        rect = position_; // windowless containers may leave the bounds to us
    } else {
        return E_INVALIDARG;
    }
    CountDraw();
    return Guarded([&] {
        DrawInto(dc, rect);
        return S_OK;
    });
}

STDMETHODIMP FlashControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
    if (colors) *colors = nullptr;
    return S_FALSE;
}

STDMETHODIMP FlashControl::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP FlashControl::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP FlashControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    viewAdviseAspects_ = aspects;
    viewAdviseFlags_ = flags;
    viewAdviseSink_.reset();
    if (sink) {
        sink->AddRef();
        viewAdviseSink_ = ax::ComPtr<IAdviseSink>::Attach(sink);
    }
    return S_OK;
}

STDMETHODIMP FlashControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAdviseAspects_;
    if (flags) *flags = viewAdviseFlags_;
    if (sink) {
        *sink = viewAdviseSink_.get();
        if (*sink) (*sink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP FlashControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}

STDMETHODIMP FlashControl::GetRect(DWORD aspect, LPRECTL rect) {
    if (!rect) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *rect = {position_.left, position_.top, position_.right, position_.bottom};
    return S_OK;
}

STDMETHODIMP FlashControl::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = Opaque() ? VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND : 0;
    return S_OK;
}

STDMETHODIMP FlashControl::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG, DWORD* hitResult) {
    if (!bounds || !hitResult) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *hitResult = ::PtInRect(bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP FlashControl::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG, DWORD* hitResult) {
    if (!bounds || !rect || !hitResult) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    RECT overlap;
    *hitResult = ::IntersectRect(&overlap, bounds, rect) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

STDMETHODIMP FlashControl::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) {
    return E_NOTIMPL;
}

} // namespace axplayer
