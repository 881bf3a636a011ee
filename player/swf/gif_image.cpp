/*
 * Decodes the first image of a GIF file into a BitmapDef the size of the logical screen. DecodeGif
 * checks the signature and the screen size, reads the global colour table, and walks the extension
 * blocks, keeping the transparent index from a graphic control extension. At the first image
 * descriptor it gathers the LZW sub-blocks, which DecodeLzw turns into colour indices, and places
 * them on the screen, mapping interlaced rows. GifReader bounds every read, and Fail throws
 * SwfError with a GIF prefix. Pixels are either opaque colours or 0.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "swf/image_decoders.h"
#include "swf/swf_reader.h"

namespace axplayer {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw SwfError("GIF image data: " + what); }

class GifReader {
public:
    explicit GifReader(std::span<const uint8_t> data) : data_(data) {}
    uint8_t U8() {
        if (pos_ >= data_.size()) Fail("cut off at byte " + std::to_string(pos_));
        return data_[pos_++];
    }
    uint16_t U16() {
        uint16_t lo = U8();
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        return uint16_t(lo | U8() << 8);
    }
    std::span<const uint8_t> Bytes(size_t n) {
        // Comparing n with what remains cannot wrap, since pos_ never exceeds the size.
        if (n > data_.size() - pos_) Fail("cut off at byte " + std::to_string(pos_));
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // A run of sub-blocks up to the empty one, appended to `out` when given.
    void SubBlocks(std::vector<uint8_t>* out) {
        // A zero length byte ends the run; with a null `out` the data is skipped.
        while (uint8_t n = U8()) {
            auto block = Bytes(n);
            if (out) out->insert(out->end(), block.begin(), block.end());
        }
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

std::vector<uint32_t> ReadColorTable(GifReader& r, uint8_t flags) {
    // The low three bits give 2 << bits entries: bits 3 means 16 colours and 48 bytes.
    size_t n = size_t(2) << (flags & 7);
    auto bytes = r.Bytes(n * 3);
    std::vector<uint32_t> table(n);
    for (size_t i = 0; i < n; ++i)
        table[i] = 0xff000000u | uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
    return table;
}

// Variable-length LZW codes, least significant bit first, into at most
// `count` indices. A stream that ends early leaves the rest at 0.
std::vector<uint8_t> DecodeLzw(const std::vector<uint8_t>& in, int minCodeSize, size_t count) {
    if (minCodeSize < 2 || minCodeSize > 8) Fail("LZW code size " + std::to_string(minCodeSize) + " is not valid");
    constexpr int kMaxCodes = 4096;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{}, first{};
    std::array<uint8_t, kMaxCodes> stack{};
    // With a minimum code size of 8: clear is 256, end is 257, the first new entry is 258 and
    // codes start at 9 bits.
    const int clear = 1 << minCodeSize, end = clear + 1;
    // Root codes stand for their own byte.
    for (int i = 0; i < clear; ++i) suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
    int codeSize = minCodeSize + 1, next = end + 1, prev = -1;
    std::vector<uint8_t> out;
    out.reserve(count);
    uint32_t bits = 0;
    int bitCount = 0;
    size_t at = 0;
    while (out.size() < count) {
        while (bitCount < codeSize && at < in.size()) {
            bits |= uint32_t(in[at++]) << bitCount;
            bitCount += 8;
        }
        // A stream that stops mid-code ends decoding; the padding after the loop fills the rest.
        if (bitCount < codeSize) break;
        int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        // A clear code resets the code width and the table size and forgets the previous code.
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = end + 1;
            prev = -1;
            continue;
        }
        if (code == end) break;
        // The first code after a clear must be a root.
        if (prev < 0) {
            if (code >= clear) Fail("LZW stream starts with code " + std::to_string(code));
            out.push_back(uint8_t(code));
            prev = code;
            continue;
        }
        // Only codes already in the table are valid, plus next itself (the string not yet added),
        // unless the table is full.
        if (code > next || (code == next && next >= kMaxCodes)) Fail("LZW code " + std::to_string(code) + " unknown");
        // The string of `code` (of prev plus its first byte when code is new).
        int c = code == next ? prev : code;
        size_t depth = 0;
        // For the new code, the string is the previous one plus its own first byte; that byte is
        // pushed first so it comes out last.
        if (code == next) stack[depth++] = first[size_t(prev)];
        // The prefix chain is walked back to its root, pushing suffixes, so the stack holds the
        // string reversed and c ends as its first byte.
        while (c >= clear) {
            stack[depth++] = suffix[size_t(c)];
            c = prefix[size_t(c)];
        }
        stack[depth++] = uint8_t(c);
        // The new entry is the previous string plus the first byte of this one; once 4096 entries
        // exist, nothing is added until a clear.
        if (next < kMaxCodes) {
            prefix[size_t(next)] = uint16_t(prev);
            suffix[size_t(next)] = uint8_t(c);
            first[size_t(next)] = first[size_t(prev)];
            ++next;
            // The width grows when next reaches a power of two, stopping at 12 bits: 9-bit codes
            // last until next reaches 512.
            if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
        }
        while (depth && out.size() < count) out.push_back(stack[--depth]);
        prev = code;
    }
    // Missing indices become 0, and extra output was already cut off at count.
    out.resize(count, 0);
    return out;
}

// The row of the image that the n-th decoded row of an interlaced one is.
size_t InterlacedRow(size_t n, size_t height) {
    // The four passes hold rows 0,8,...; 4,12,...; 2,6,...; then the odd rows. For height 10, the
    // passes have 2, 1 and 2 rows, so n = 5 is the first row of pass 4, which is row 1.
    size_t pass1 = (height + 7) / 8, pass2 = (height + 3) / 8, pass3 = (height + 1) / 4;
    if (n < pass1) return n * 8;
    n -= pass1;
    if (n < pass2) return 4 + n * 8;
    n -= pass2;
    if (n < pass3) return 2 + n * 4;
    return 1 + (n - pass3) * 2;
}

} // namespace

bool IsGif(std::span<const uint8_t> data) {
    return data.size() >= 6 &&
           (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

BitmapDef DecodeGif(std::span<const uint8_t> data) {
    if (!IsGif(data)) Fail("no GIF signature");
    GifReader r(data);
    r.Bytes(6);
    BitmapDef bmp;
    bmp.width = r.U16();
    bmp.height = r.U16();
    uint8_t flags = r.U8();
    r.U16(); // background colour and aspect: the rest of the screen is transparent
    // Checked before any pixel buffer is allocated.
    if (bmp.width == 0 || bmp.height == 0 || size_t(bmp.width) * size_t(bmp.height) > kMaxBitmapPixels)
        Fail("screen of " + std::to_string(bmp.width) + "x" + std::to_string(bmp.height) + " is too large or empty");
    std::vector<uint32_t> global;
    if (flags & 0x80) global = ReadColorTable(r, flags);
    int transparent = -1;
    for (;;) {
        uint8_t block = r.U8();
        if (block == 0x3b) Fail("no image before the trailer");
        if (block == 0x21) {
            uint8_t label = r.U8();
            std::vector<uint8_t> ext;
            r.SubBlocks(&ext);
            // Sub-blocks are joined, so ext[3] is the fourth data byte; bit 0 of ext[0] says the
            // index is used, and a later extension replaces an earlier one.
            if (label == 0xf9 && ext.size() >= 4 && (ext[0] & 1)) transparent = ext[3];
            continue;
        }
        if (block != 0x2c) Fail("unknown block 0x" + std::to_string(block));
        size_t left = r.U16(), top = r.U16(), w = r.U16(), h = r.U16();
        uint8_t imageFlags = r.U8();
        std::vector<uint32_t> local;
        if (imageFlags & 0x80) local = ReadColorTable(r, imageFlags);
        // A local table takes the place of the global one for this image.
        const std::vector<uint32_t>& table = local.empty() ? global : local;
        if (table.empty()) Fail("image without a colour table");
        if (w * h > kMaxBitmapPixels) Fail("image of " + std::to_string(w) + "x" + std::to_string(h) + " is too large");
        int minCodeSize = r.U8();
        std::vector<uint8_t> lzw;
        r.SubBlocks(&lzw);
        std::vector<uint8_t> indices = DecodeLzw(lzw, minCodeSize, w * h);
        // The screen starts fully transparent (0).
        bmp.pixels.assign(size_t(bmp.width) * bmp.height, 0);
        for (size_t y = 0; y < h; ++y) {
            size_t row = (imageFlags & 0x40) ? InterlacedRow(y, h) : y;
            // Rows and columns that fall outside the screen are clipped.
            if (top + row >= size_t(bmp.height)) continue;
            for (size_t x = 0; x < w && left + x < size_t(bmp.width); ++x) {
                uint8_t i = indices[y * w + x];
                if (int(i) == transparent) continue;
                // An index past the end of the table becomes opaque black.
                bmp.pixels[(top + row) * size_t(bmp.width) + left + x] = i < table.size() ? table[i] : 0xff000000u;
            }
        }
        // Only the first image is decoded; whatever follows is not read.
        return bmp;
    }
}

} // namespace axplayer
