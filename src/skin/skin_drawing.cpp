/*
 * Turns decoded skin pictures into system bitmaps that are copied or stretched onto a device
 * context, and merges a picture's one-pixel-high runs into a window region. Each draw binds the
 * bitmap to a temporary memory DC, compatible with the target, for that one copy only.
 */
#include "skin/skin_drawing.h"

#include <algorithm>
#include <climits>

#include "base/unique_handle.h"

namespace ax {

// An empty picture leaves no bitmap; the object then tests false and both draws do nothing.
SkinBitmap::SkinBitmap(const SkinImage& image) {
    if (image.Empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height; // rows from the top, as the picture has them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // On failure the size stays 0 by 0 and the object tests false.
    if (!bitmap_ || !bits) {
        bitmap_.reset();
        return;
    }
    std::copy(image.pixels.begin(), image.pixels.end(), static_cast<uint32_t*>(bits));
    width_ = image.width;
    height_ = image.height;
}

void SkinBitmap::Draw(HDC dc, int32_t x, int32_t y, const Rect& from) const {
    // The part is copied at its own size, with no stretching; an empty part draws nothing.
    if (!bitmap_ || from.Width() <= 0 || from.Height() <= 0) return;
    UniqueDC memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    ScopedSelectObject select(memory.get(), bitmap_.get());
    ::BitBlt(dc, x, y, from.Width(), from.Height(), memory.get(), from.left, from.top, SRCCOPY);
}

void SkinBitmap::DrawInto(HDC dc, const Rect& to, bool transparent, uint32_t transparentColor) const {
    if (!bitmap_ || to.Width() <= 0 || to.Height() <= 0) return;
    UniqueDC memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    ScopedSelectObject select(memory.get(), bitmap_.get());
    // Both branches stretch the whole picture over `to`; the opaque one uses COLORONCOLOR, which
    // deletes the rows and columns a shrink removes instead of blending them.
    if (transparent) {
        ::GdiTransparentBlt(dc, to.left, to.top, to.Width(), to.Height(), memory.get(), 0, 0, width_, height_,
                            transparentColor);
    } else {
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, to.left, to.top, to.Width(), to.Height(), memory.get(), 0, 0, width_, height_, SRCCOPY);
    }
}

HRGN RegionFromRuns(const std::vector<Rect>& runs, size_t batch) {
    // Starts empty, so an empty run list gives an empty region, not nullptr.
    UniqueGdiObject result(::CreateRectRgn(0, 0, 0, 0));
    if (!result) return nullptr;
    std::vector<uint8_t> block;
    for (size_t start = 0; start < runs.size(); start += batch) {
        // Example: 4500 runs in batches of 2000 go as 2000, 2000 and 500 rectangles.
        const size_t count = std::min(batch, runs.size() - start);
        block.assign(sizeof(RGNDATAHEADER) + count * sizeof(RECT), 0);
        auto* header = reinterpret_cast<RGNDATAHEADER*>(block.data());
        header->dwSize = sizeof(RGNDATAHEADER);
        header->iType = RDH_RECTANGLES;
        header->nCount = DWORD(count);
        // The bounds start high on the left and top and low on the right and bottom, so the first
        // run sets them and later runs widen them.
        header->rcBound = {INT_MAX, INT_MAX, 0, 0};
        auto* rects = reinterpret_cast<RECT*>(block.data() + sizeof(RGNDATAHEADER));
        for (size_t i = 0; i < count; ++i) {
            const Rect& r = runs[start + i];
            rects[i] = {r.left, r.top, r.right, r.bottom};
            header->rcBound.left = std::min<LONG>(header->rcBound.left, r.left);
            header->rcBound.top = std::min<LONG>(header->rcBound.top, r.top);
            header->rcBound.right = std::max<LONG>(header->rcBound.right, r.right);
            header->rcBound.bottom = std::max<LONG>(header->rcBound.bottom, r.bottom);
        }
        UniqueGdiObject part(::ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<RGNDATA*>(block.data())));
        // A refused batch returns nullptr; the wrappers free the region built so far.
        if (!part) return nullptr;
        const auto whole = static_cast<HRGN>(result.get());
        ::CombineRgn(whole, whole, static_cast<HRGN>(part.get()), RGN_OR);
    }
    // The caller owns the returned region.
    return static_cast<HRGN>(result.release());
}

} // namespace ax
