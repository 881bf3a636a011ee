#pragma once
// The PNG and GIF images that DefineBitsJPEG2 and 3 may hold instead of a
// JPEG (since SWF 8), decoded to premultiplied ARGB by small decoders of our
// own: PNG over zlib, GIF with a bounded LZW decoder. Both refuse images of
// more than kMaxBitmapPixels before allocating, and throw SwfError naming
// the format and the problem for anything damaged.
#include <cstdint>
#include <span>

#include "swf/bitmap.h"

namespace axplayer {

bool IsPng(std::span<const uint8_t> data);
bool IsGif(std::span<const uint8_t> data);

// Every colour type and bit depth, interlaced or not; ancillary chunks other
// than the palette transparency are skipped, checksums are not checked.
BitmapDef DecodePng(std::span<const uint8_t> data);
// The first image of the file on its logical screen; the rest is transparent,
// as is the colour the graphic control extension names.
BitmapDef DecodeGif(std::span<const uint8_t> data);

} // namespace axplayer
