/*
 * Decodes lossless bitmap tags into premultiplied ARGB pixels. ReadLosslessBitmap reads the format
 * and size, inflates the zlib data to exactly the byte count that format needs, then converts
 * palette, 15-bit or 32-bit pixels. Version 2 carries alpha. Every failure goes through the
 * reader's Fail.
 */
#include "swf/bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace axplayer {

namespace {

// Inflates exactly `size` bytes; a shorter stream is an error.
std::vector<uint8_t> InflateExactly(ByteReader& r, std::span<const uint8_t> in, size_t size) {
    std::vector<uint8_t> out(size);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) r.Fail("zlib init failed");
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(size);
    // A size of zero skips inflating.
    int rc = size ? inflate(&zs, Z_FINISH) : Z_STREAM_END;
    size_t got = size - zs.avail_out;
    inflateEnd(&zs);
    // Z_OK and Z_BUF_ERROR with too few bytes mean a short stream, reported by the next check.
    if (got < size && rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) r.Fail("bitmap data is not valid zlib");
    if (got < size) r.Fail("bitmap data has " + std::to_string(got) + " of " + std::to_string(size) + " bytes");
    return out;
}

uint32_t Pack(uint32_t a, uint32_t red, uint32_t g, uint32_t b) {
    // Premultiplied channels never exceed alpha; damaged files are clamped.
    red = std::min(red, a);
    g = std::min(g, a);
    b = std::min(b, a);
    return a << 24 | red << 16 | g << 8 | b;
}

} // namespace

BitmapDef ReadLosslessBitmap(ByteReader& r, int version) {
    BitmapDef bmp;
    uint8_t format = r.U8();
    bmp.width = r.U16();
    bmp.height = r.U16();
    // Two 16-bit sides cannot overflow size_t here.
    size_t count = size_t(bmp.width) * bmp.height;
    if (count > kMaxBitmapPixels)
        r.Fail("bitmap of " + std::to_string(bmp.width) + "x" + std::to_string(bmp.height) + " is too large");
    bool alpha = version == 2;
    size_t w = size_t(bmp.width), h = size_t(bmp.height);
    bmp.pixels.resize(count);
    if (format == 3) {
        // The stored palette count is one less than the number of colours.
        size_t colors = size_t(r.U8()) + 1;
        size_t entry = alpha ? 4 : 3;
        // Index rows are padded to 4 bytes: width 5 gives stride 8.
        size_t stride = (w + 3) & ~size_t(3);
        auto data = InflateExactly(r, r.Rest(), colors * entry + stride * h);
        // Holding 256 entries lets any index byte look up a defined entry; indexes past the
        // palette read as transparent.
        std::vector<uint32_t> table(256, 0);
        for (size_t i = 0; i < colors; ++i) {
            const uint8_t* c = data.data() + i * entry;
            table[i] = alpha ? Pack(c[3], c[0], c[1], c[2]) : Pack(255, c[0], c[1], c[2]);
        }
        const uint8_t* px = data.data() + colors * entry;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) bmp.pixels[y * w + x] = table[px[y * stride + x]];
    } else if (format == 4 && !alpha) {
        // Two bytes per pixel, padded: width 3 gives 6, padded to 8.
        size_t stride = (w * 2 + 3) & ~size_t(3);
        auto data = InflateExactly(r, r.Rest(), stride * h);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                // Big-endian 16-bit value, five bits per channel from bit 10 down.
                uint32_t v = uint32_t(data[y * stride + 2 * x]) << 8 | data[y * stride + 2 * x + 1];
                // Repeats the top bits to fill 8: 31 becomes 255, 16 becomes 132.
                auto c5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
                bmp.pixels[y * w + x] = Pack(255, c5((v >> 10) & 31), c5((v >> 5) & 31), c5(v & 31));
            }
    } else if (format == 5) {
        auto data = InflateExactly(r, r.Rest(), count * 4);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data.data() + i * 4;
            // Bytes come as alpha, red, green, blue; without alpha the first byte is ignored and
            // the pixel is opaque.
            bmp.pixels[i] = Pack(alpha ? p[0] : 255, p[1], p[2], p[3]);
        }
    } else {
        r.Fail("unknown bitmap format " + std::to_string(format));
    }
    return bmp;
}

} // namespace axplayer
