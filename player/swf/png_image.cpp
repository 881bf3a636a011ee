/*
 * Decodes PNG data into a premultiplied ARGB BitmapDef. DecodePng walks the chunks after the
 * signature up to IEND, taking the header, palette, transparency and the IDAT bodies. It then
 * inflates all IDAT data into one buffer whose size follows from the header and its passes. Each
 * pass, whether the whole image or one of the seven Adam7 passes, is unfiltered in place. PixelAt
 * then turns each of its pixels into ARGB at that pixel's place in the bitmap.
 */
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "swf/image_decoders.h"
#include "swf/swf_reader.h"

namespace axplayer {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

[[noreturn]] void Fail(const std::string& what) { throw SwfError("PNG image data: " + what); }

// Big-endian, as all PNG integers are.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0;
    bool interlaced = false;
    // Colour types 1 and 5 map to 0 channels, but CheckHeader rejects them before any other use.
    int Channels() const {
        static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        return kChannels[colorType];
    }
    int BitsPerPixel() const { return Channels() * depth; }
    // Bits are rounded up to whole bytes. For example, width 5 at 1-bit grey is 1 byte, and width
    // 5 in 8-bit RGB is 15 bytes.
    size_t RowBytes(size_t w) const { return (w * size_t(BitsPerPixel()) + 7) / 8; }
};

// One pass of the image: the whole of it, or one of Adam7's seven.
struct Pass {
    size_t x0, y0, dx, dy, width, height;
};

std::vector<Pass> Passes(const Header& h) {
    // Without interlacing there is one pass covering every pixel.
    if (!h.interlaced) return {{0, 0, 1, 1, h.width, h.height}};
    static const int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<Pass> passes;
    for (auto& a : kAdam7) {
        size_t x0 = size_t(a[0]), y0 = size_t(a[1]), dx = size_t(a[2]), dy = size_t(a[3]);
        // Columns counted are x0, x0+dx, and so on below the width. For example, width 10 in pass
        // 2 (x0 4, dx 8) gives (10-4+7)/8 = 1 column. A pass can be empty and is then skipped by
        // the callers.
        size_t w = h.width > x0 ? (h.width - x0 + dx - 1) / dx : 0;
        size_t ht = h.height > y0 ? (h.height - y0 + dy - 1) / dy : 0;
        passes.push_back({x0, y0, dx, dy, w, ht});
    }
    return passes;
}

void CheckHeader(const Header& h) {
    static const std::pair<int, int> kValid[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                                 {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    // Only these colour type and bit depth pairs are accepted.
    if (std::find(std::begin(kValid), std::end(kValid), std::pair{h.colorType, h.depth}) == std::end(kValid))
        Fail("colour type " + std::to_string(h.colorType) + " with bit depth " + std::to_string(h.depth) +
             " is not valid");
    // The product is taken in 64 bits, so huge dimensions cannot wrap before the limit check.
    if (h.width == 0 || h.height == 0 || uint64_t(h.width) * h.height > kMaxBitmapPixels)
        Fail("image of " + std::to_string(h.width) + "x" + std::to_string(h.height) + " is too large or empty");
}

// Inflates the concatenated IDAT chunks into exactly `size` bytes.
std::vector<uint8_t> InflateIdat(const std::vector<std::span<const uint8_t>>& idat, size_t size) {
    // Input is fed chunk by chunk until an error, the end of the zlib stream or a full buffer.
    // Data beyond size is ignored.
    std::vector<uint8_t> out(size);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) Fail("zlib init failed");
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(size);
    int rc = Z_OK;
    for (size_t i = 0; i < idat.size() && rc == Z_OK && zs.avail_out; ++i) {
        zs.next_in = const_cast<Bytef*>(idat[i].data());
        zs.avail_in = static_cast<uInt>(idat[i].size());
        while (rc == Z_OK && zs.avail_in && zs.avail_out) rc = inflate(&zs, Z_NO_FLUSH);
    }
    size_t got = size - zs.avail_out;
    inflateEnd(&zs);
    // Short output fails, and the message says whether zlib found bad data or the data simply ran
    // out.
    if (got < size)
        Fail(rc == Z_DATA_ERROR ? "image data is not valid zlib"
                                : "image data has " + std::to_string(got) + " of " + std::to_string(size) + " bytes");
    return out;
}

// Picks the neighbour closest to a + b - c, with ties going to a and then b. For example, a=10,
// b=20, c=15 gives p=15 with distances 5, 5 and 0, so c.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row filters in place; `rows` holds each row's filter byte first.
void Unfilter(uint8_t* rows, size_t rowBytes, size_t height, size_t bpp) {
    // There is no prior row for the first row, so b and c read as 0.
    const uint8_t* prior = nullptr;
    for (size_t y = 0; y < height; ++y) {
        uint8_t filter = rows[y * (rowBytes + 1)];
        uint8_t* row = rows + y * (rowBytes + 1) + 1;
        if (filter > 4) Fail("row filter " + std::to_string(filter) + " is not valid");
        for (size_t i = 0; i < rowBytes; ++i) {
            // a is the byte one whole pixel back in the same, already unfiltered, row. For depths
            // below 8 bits bpp is 1.
            int a = i >= bpp ? row[i - bpp] : 0;
            int b = prior ? prior[i] : 0;
            int c = prior && i >= bpp ? prior[i - bpp] : 0;
            // Filter 0 adds nothing, Average rounds down, and the sum wraps modulo 256 as PNG
            // requires.
            int add = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            row[i] = uint8_t(row[i] + add);
        }
        prior = row;
    }
}

// Each channel is scaled by alpha with rounding. For example, 255 at alpha 128 gives
// (32640+127)/255 = 128.
uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | m(r) << 16 | m(g) << 8 | m(b);
}

struct Palette {
    std::vector<uint32_t> rgb;   // 0x00RRGGBB
    std::vector<uint8_t> alpha;  // tRNS of a palette image
    bool hasKey = false;         // tRNS of a grey or RGB image
    uint16_t key[3] = {0, 0, 0}; // grey, or r g b, at the image's depth
};

// The pixel at `x` of an unfiltered row, premultiplied.
uint32_t PixelAt(const Header& h, const Palette& pal, const uint8_t* row, size_t x) {
    int depth = h.depth;
    // Below 8 bits, samples are packed from the high bit down. For example, depth 2 and index 5 is
    // bit 10, which is byte 1 shifted right by 4.
    auto sample = [&](size_t index) -> uint32_t {
        if (depth == 16) return uint32_t(row[index * 2]) << 8 | row[index * 2 + 1];
        if (depth == 8) return row[index];
        size_t bit = index * size_t(depth);
        return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
    };
    // Scales to 8 bits: 16-bit keeps its high byte, and depth 2 maps 1 to 85 and 3 to 255.
    auto to8 = [depth](uint32_t v) -> uint32_t {
        return depth == 16 ? v >> 8 : depth == 8 ? v : v * 255 / ((1u << depth) - 1);
    };
    size_t n = size_t(h.Channels());
    switch (h.colorType) {
    case 0: {
        uint32_t g = sample(x);
        // The transparency key is compared with the raw sample at the image's depth, before
        // scaling.
        uint32_t a = pal.hasKey && g == pal.key[0] ? 0 : 255;
        return Premultiplied(a, to8(g), to8(g), to8(g));
    }
    case 2: {
        uint32_t r = sample(x * 3), g = sample(x * 3 + 1), b = sample(x * 3 + 2);
        uint32_t a = pal.hasKey && r == pal.key[0] && g == pal.key[1] && b == pal.key[2] ? 0 : 255;
        return Premultiplied(a, to8(r), to8(g), to8(b));
    }
    case 3: {
        uint32_t i = sample(x);
        if (i >= pal.rgb.size()) return 0xff000000; // out of the palette: black
        // Palette entries beyond the tRNS list are opaque.
        uint32_t a = i < pal.alpha.size() ? pal.alpha[i] : 255;
        uint32_t c = pal.rgb[i];
        return Premultiplied(a, c >> 16, (c >> 8) & 0xff, c & 0xff);
    }
    case 4: {
        uint32_t g = to8(sample(x * n)), a = to8(sample(x * n + 1));
        return Premultiplied(a, g, g, g);
    }
    // Colour type 6: RGBA in that order.
    default:
        return Premultiplied(to8(sample(x * n + 3)), to8(sample(x * n)), to8(sample(x * n + 1)),
                             to8(sample(x * n + 2)));
    }
}

} // namespace

bool IsPng(std::span<const uint8_t> data) {
    return data.size() >= sizeof kSignature && std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
}

BitmapDef DecodePng(std::span<const uint8_t> data) {
    if (!IsPng(data)) Fail("no PNG signature");
    Header h;
    Palette pal;
    std::vector<std::span<const uint8_t>> idat;
    bool haveHeader = false;
    size_t pos = sizeof kSignature;
    for (;;) {
        // Each chunk needs 12 bytes for length, type and CRC. pos never passes data.size(),
        // because each length is checked before pos moves.
        if (data.size() - pos < 12) Fail("chunk cut off at byte " + std::to_string(pos));
        uint32_t length = Be32(&data[pos]);
        std::string type(reinterpret_cast<const char*>(&data[pos + 4]), 4);
        if (length > data.size() - pos - 12) Fail(type + " chunk runs past the end of the data");
        std::span<const uint8_t> body = data.subspan(pos + 8, length);
        pos += 12 + size_t(length);
        // Chunks after IEND are ignored. Data ending without IEND fails at the cut-off check.
        if (type == "IEND") break;
        if (!haveHeader && type != "IHDR") Fail("first chunk is " + type + ", not IHDR");
        if (type == "IHDR") {
            // A second IHDR, or one shorter than 13 bytes, is rejected.
            if (haveHeader || body.size() < 13) Fail("IHDR chunk is damaged");
            h.width = Be32(&body[0]);
            h.height = Be32(&body[4]);
            h.depth = body[8];
            h.colorType = body[9];
            if (body[10] != 0 || body[11] != 0 || body[12] > 1) Fail("unknown compression, filter or interlace method");
            h.interlaced = body[12] == 1;
            CheckHeader(h);
            haveHeader = true;
        } else if (type == "PLTE") {
            // A later PLTE replaces an earlier one. At most 256 entries are kept, and a trailing
            // partial entry is dropped.
            pal.rgb.clear();
            for (size_t i = 0; i + 2 < body.size() && pal.rgb.size() < 256; i += 3)
                pal.rgb.push_back(uint32_t(body[i]) << 16 | uint32_t(body[i + 1]) << 8 | body[i + 2]);
        } else if (type == "tRNS") {
            // The header is already known here, since IHDR must come first. The tRNS layout
            // depends on its colour type.
            if (h.colorType == 3) {
                pal.alpha.assign(body.begin(), body.begin() + std::min<size_t>(body.size(), 256));
            } else if ((h.colorType == 0 && body.size() >= 2) || (h.colorType == 2 && body.size() >= 6)) {
                pal.hasKey = true;
                for (size_t i = 0; i * 2 + 1 < body.size() && i < 3; ++i)
                    pal.key[i] = uint16_t(body[i * 2] << 8 | body[i * 2 + 1]);
            }
        } else if (type == "IDAT") {
            // IDAT bodies are kept as spans into data and inflated together later.
            idat.push_back(body);
        }
    }
    if (!haveHeader) Fail("no IHDR chunk");
    if (h.colorType == 3 && pal.rgb.empty()) Fail("palette image without a PLTE chunk");
    std::vector<Pass> passes = Passes(h);
    size_t total = 0;
    for (const Pass& p : passes)
        if (p.width && p.height) total += (h.RowBytes(p.width) + 1) * p.height;
    std::vector<uint8_t> raw = InflateIdat(idat, total);

    BitmapDef bmp;
    bmp.width = int(h.width);
    bmp.height = int(h.height);
    bmp.pixels.resize(size_t(h.width) * h.height);
    // The filter distance in bytes is one whole pixel, at least 1.
    size_t bpp = std::max(1, h.BitsPerPixel() / 8);
    uint8_t* at = raw.data();
    for (const Pass& p : passes) {
        if (!p.width || !p.height) continue;
        size_t rowBytes = h.RowBytes(p.width);
        Unfilter(at, rowBytes, p.height, bpp);
        for (size_t y = 0; y < p.height; ++y) {
            const uint8_t* row = at + y * (rowBytes + 1) + 1;
            // Row y of a pass lands on image row y0 + y*dy, and pixel x lands on column x0 + x*dx.
            uint32_t* out = bmp.pixels.data() + (p.y0 + y * p.dy) * h.width + p.x0;
            for (size_t x = 0; x < p.width; ++x) out[x * p.dx] = PixelAt(h, pal, row, x);
        }
        at += (rowBytes + 1) * p.height;
    }
    return bmp;
}

} // namespace axplayer
