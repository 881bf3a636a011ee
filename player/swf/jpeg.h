#pragma once
// The JPEG bitmap tags decoded to premultiplied ARGB with libjpeg-turbo:
// DefineBits (its tables in the movie's JPEGTables tag), DefineBitsJPEG2
// (tables inline), DefineBitsJPEG3 with its zlib alpha plane and
// DefineBitsJPEG4 (whose deblocking value is accepted and not applied).
// JPEG2 and JPEG3 may hold a PNG or GIF instead (swf/image_decoders.h).
#include <cstdint>
#include <span>

#include "swf/bitmap.h"
#include "swf/swf_reader.h"

namespace axplayer {

// The reader is positioned after the character id. `tables` is the body of
// the movie's JPEGTables tag (empty when it has none). Throws SwfError, naming
// the tag, for data that is not a JPEG or does not decode.
BitmapDef ReadJpegBitmap(ByteReader& r, uint16_t code, std::span<const uint8_t> tables);

} // namespace axplayer
