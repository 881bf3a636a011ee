/*
 * Decodes 8-bit RGB and RGBA PNGs into top-down RGBA bytes, and reads whole files into memory.
 * DecodePng walks the chunks once, keeping IHDR's size and colour type and appending every IDAT's
 * data. It then inflates the joined stream with zlib and undoes each row's filter against the row
 * decoded before it.
 */
#include "png_reader.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace axplayer::swfdump {

namespace {

// Big-endian, as every PNG integer is.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The Paeth predictor picks whichever of left, above and upper-left is closest to left + above -
// upper-left, preferring left and then above on ties. For a=10, b=20, c=15, p is 15, so c wins.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

} // namespace

PngImage DecodePng(std::span<const uint8_t> png) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) throw std::runtime_error("png: no signature");
    PngImage img;
    int channels = 0;
    std::vector<uint8_t> z;
    // Each chunk needs 12 bytes around its data: length, type and CRC. The CRC is stepped over
    // unread.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = GetU32(png.data() + at);
        // Written as a subtraction so a huge length cannot wrap the sum; at + 12 <= size already
        // holds here.
        if (len > png.size() - at - 12) throw std::runtime_error("png: chunk past the end");
        const uint8_t* type = png.data() + at + 4;
        const uint8_t* data = type + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
            img.width = int(GetU32(data));
            img.height = int(GetU32(data + 4));
            // Bit depth (byte 8) must be 8, colour type (byte 9) 6 for RGBA or 2 for RGB, and the
            // interlace method (byte 12) 0.
            if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[12] != 0)
                throw std::runtime_error("png: only 8-bit RGB(A), not interlaced");
            channels = data[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), data, data + len);
        }
        at += 12 + len;
    }
    // Also catches a file with no IHDR, since channels then stays 0.
    if (!channels || img.width <= 0 || img.height <= 0 || img.width > 8192 || img.height > 8192)
        throw std::runtime_error("png: bad header");
    size_t stride = size_t(img.width) * channels;
    // Each inflated row is led by one filter-type byte.
    std::vector<uint8_t> raw((stride + 1) * img.height);
    uLongf rawLen = uLongf(raw.size());
    // The inflated data must fill every row exactly; shorter or longer data fails.
    if (uncompress(raw.data(), &rawLen, z.data(), uLong(z.size())) != Z_OK || rawLen != raw.size())
        throw std::runtime_error("png: bad image data");
    // prev starts as zeros, so the first row's filters see an all-zero row above it.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* line = raw.data() + size_t(y) * (stride + 1);
        uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel one pixel to the left, b directly above and c above-left. Left
            // of the first pixel, a and c are 0.
            int a = i >= size_t(channels) ? cur[i - channels] : 0, b = prev[i],
                c = i >= size_t(channels) ? prev[i - channels] : 0;
            int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c)
                                          : 0;
            if (filter > 4) throw std::runtime_error("png: bad filter");
            // The uint8_t truncation gives the modulo-256 addition that PNG filters use.
            cur[i] = uint8_t(line[1 + i] + predicted);
        }
        for (int x = 0; x < img.width; ++x) {
            uint8_t* out = img.rgba.data() + (size_t(y) * img.width + x) * 4;
            std::memcpy(out, cur.data() + size_t(x) * channels, size_t(channels));
            if (channels == 3) out[3] = 255;
        }
        // Swapped, not copied: the next row reads this one as prev and overwrites the old buffer
        // as cur.
        std::swap(prev, cur);
    }
    return img;
}

// Reads in 64 KiB pieces until fread returns 0, which happens at end of file and on a read error
// alike.
std::vector<uint8_t> ReadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

} // namespace axplayer::swfdump
