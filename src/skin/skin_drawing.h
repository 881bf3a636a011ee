#pragma once
// Skin pictures on a device context, and the window region of a skin.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/window_placement.h"
#include "base/unique_handle.h"
#include "skin/skin_image.h"

namespace ax {

// A picture held by the system, ready to be copied to a device context.
class SkinBitmap {
public:
    SkinBitmap() = default;
    explicit SkinBitmap(const SkinImage& image);
    explicit operator bool() const { return bool(bitmap_); }

    // Copies the part `from` with its top-left corner to (x, y).
    void Draw(HDC dc, int32_t x, int32_t y, const Rect& from) const;
    // Stretches the whole picture into `to`, leaving out the pixels of
    // `transparentColor` (0x00BBGGRR) when `transparent`.
    void DrawInto(HDC dc, const Rect& to, bool transparent, uint32_t transparentColor) const;

private:
    int32_t width_ = 0, height_ = 0;
    UniqueGdiObject bitmap_;
};

// The union of the runs, made in batches of at most `batch` rectangles;
// nullptr when the system refuses a batch.
HRGN RegionFromRuns(const std::vector<Rect>& runs, size_t batch = 2000);

} // namespace ax
