#pragma once
// Scans of a 32-bit frame buffer (0xAARRGGBB words, bottom-up rows): a pixel
// belongs to the character when its alpha byte is not 0.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/window_placement.h"

namespace ax {

// Frames wider than this are not shaped at all.
inline constexpr int kMaxShapedWidth = 4096;

struct AlphaRegion {
    Rect bound;             // the scanned rectangle
    std::vector<Rect> runs; // one rectangle per opaque run of each row, top to bottom, left to right
};

// The runs of opaque pixels inside `sub` (or the whole frame) into `into`,
// whose memory is kept for the next frame: in image coordinates, or relative
// to `sub`'s top-left corner when it is given. False (and `into` emptied)
// when the frame is too wide to be shaped.
bool RegionFromAlpha(const uint32_t* bits, int width, int height, AlphaRegion& into,
                     const std::optional<Rect>& sub = std::nullopt);

// The smallest rectangle holding every opaque pixel; (INT32_MAX, INT32_MAX,
// -1, -1) when there is none.
Rect OpaqueBounds(const uint32_t* bits, int width, int height);

} // namespace ax
