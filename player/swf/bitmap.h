#pragma once
// DefineBitsLossless and DefineBitsLossless2 decoded to premultiplied ARGB.
// (JPEG bitmaps, and PNG or GIF data in JPEG tags: swf/jpeg.h.)
#include <cstdint>
#include <vector>

#include "swf/swf_reader.h"

namespace axplayer {

struct BitmapDef {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, top row first
};

// Bitmaps larger than this many pixels are refused.
constexpr size_t kMaxBitmapPixels = size_t(1) << 24;

// The reader is positioned after the character id; `version` is 1 or 2.
BitmapDef ReadLosslessBitmap(ByteReader& r, int version);

} // namespace axplayer
