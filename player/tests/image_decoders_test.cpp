// PNG and GIF data of the JPEG tags: every PNG row filter, colour type and
// transparency, Adam7, GIF LZW (including a code defined by its own use) and
// transparency, and damaged or oversized images refused with a clear error.
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/player_diagnostics.h"
#include "swf/image_decoders.h"
#include "test_support.h"

namespace axplayer {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v as four bytes, most significant first, as PNG stores lengths and CRCs.
void Be32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// A PNG chunk is length, four-byte type, body, then a CRC-32 computed over the type and body
// together (not the length).
void Chunk(Bytes& out, const char* type, const Bytes& body) {
    Be32(out, uint32_t(body.size()));
    Bytes crcInput(type, type + 4);
    crcInput.insert(crcInput.end(), body.begin(), body.end());
    out.insert(out.end(), crcInput.begin(), crcInput.end());
    Be32(out, uint32_t(crc32(0, crcInput.data(), uInt(crcInput.size()))));
}

// A PNG whose scanlines (filter bytes included) are given as they are
// stored; `extra` chunks go between IHDR and IDAT.
Bytes Png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, bool interlaced, const Bytes& rows,
          const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
    // The fixed eight-byte PNG signature the decoder expects before IHDR.
    Bytes out{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    Bytes ihdr;
    Be32(ihdr, w);
    Be32(ihdr, h);
    // Compression method, filter method 0, then the interlace flag: 1 selects Adam7.
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, uint8_t(interlaced)});
    Chunk(out, "IHDR", ihdr);
    for (auto& [type, body] : extra) Chunk(out, type, body);
    // compressBound gives the worst-case zlib size. After compress, size holds the real length,
    // which the resize trims to.
    uLongf size = compressBound(uLong(rows.size()));
    Bytes z(size);
    compress(z.data(), &size, rows.data(), uLong(rows.size()));
    z.resize(size);
    // Split in two IDAT chunks: the stream runs across them.
    Chunk(out, "IDAT", Bytes(z.begin(), z.begin() + z.size() / 2));
    Chunk(out, "IDAT", Bytes(z.begin() + z.size() / 2, z.end()));
    Chunk(out, "IEND", {});
    return out;
}

// 2x2 GIF, colours red and blue, index 1 transparent; indices 0 1 / 1 0.
const Bytes kGifChecker{'G', 'I', 'F', '8',  '9',  'a',  2, 0, 2, 0,    0x80, 0,    0,    0xff, 0,
                        0,   0,   0,   0xff, 0x21, 0xf9, 4, 1, 0, 0,    1,    0,    0x2c, 0,    0,
                        0,   0,   2,   0,    2,    0,    0, 2, 3, 0x44, 0x02, 0x05, 0,    0x3b};
// 3x1 of index 0, the last two pixels from a code defined by its own use.
const Bytes kGifRun{'G', 'I',  'F', '8', '7', 'a', 3, 0, 1, 0, 0x80, 0, 0, 0xff, 0,    0, 0,   0,
                    0,   0x2c, 0,   0,   0,   0,   3, 0, 1, 0, 0,    2, 2, 0x84, 0x0b, 0, 0x3b};

struct Case {
    const char* what;
    Bytes data;
    int width, height;
    std::vector<uint32_t> pixels; // premultiplied
};

// For example, the first RGBA row is unfiltered: pixel (40,50,60,128) premultiplies to 20,25,30,
// giving 0x8014191e. In the sub row the second pixel adds the first, (30+10,30+20,30+30,0+255),
// giving 0xff28323c. In the palette case, tRNS leaves index 1 transparent, and index 3 lies beyond
// the three entries and comes out opaque black.
std::vector<Case> Cases() {
    return {
        {"RGBA 8-bit: none, sub, up, average and paeth rows",
         Png(2, 5, 8, 6, false, {0, 10, 20, 30, 255, 40, 50, 60, 128, //
                                 1, 10, 20, 30, 255, 30, 30, 30, 0,   //
                                 2, 0,  0,  0,  0,   0,  0,  0,  0,   //
                                 3, 5,  10, 15, 128, 0,  0,  0,  0,   //
                                 4, 0,  0,  0,  0,   1,  1,  1,  0}),
         2,
         5,
         {0xff0a141e, 0x8014191e, 0xff0a141e, 0xff28323c, 0xff0a141e, 0xff28323c, 0xff0a141e, 0xff19232d, 0xff0a141e,
          0xff1a242e}},
        {"palette 2-bit with tRNS, the last index outside the palette",
         Png(4, 1, 2, 3, false, {0, 0b00011011}, {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}}, {"tRNS", {255, 0}}}),
         4,
         1,
         {0xffff0000, 0x00000000, 0xff0000ff, 0xff000000}},
        {"grey 16-bit with a transparent key",
         Png(2, 1, 16, 0, false, {0, 0x12, 0x34, 0x80, 0x00}, {{"tRNS", {0x12, 0x34}}}),
         2,
         1,
         {0x00000000, 0xff808080}},
        {"grey 1-bit widened to 8 bits",
         Png(3, 1, 1, 0, false, {0, 0b10100000}),
         3,
         1,
         {0xffffffff, 0xff000000, 0xffffffff}},
        {"Adam7 over 3x3 grey: every pass lands where it belongs",
         Png(3, 3, 8, 0, true, {0, 0, 0, 20, 0, 60, 80, 0, 10, 0, 70, 0, 30, 40, 50}),
         3,
         3,
         {0xff000000, 0xff0a0a0a, 0xff141414, 0xff1e1e1e, 0xff282828, 0xff323232, 0xff3c3c3c, 0xff464646, 0xff505050}},
        {"GIF: colour table, transparent index", kGifChecker, 2, 2, {0xffff0000, 0, 0, 0xffff0000}},
        {"GIF: LZW code used in the step that defines it", kGifRun, 3, 1, {0xffff0000, 0xffff0000, 0xffff0000}},
    };
}

TEST(EmbeddedImages, DecodeToPremultipliedPixels) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The PNG signature chooses the decoder. Anything else is read as GIF.
        BitmapDef bmp = IsPng(c.data) ? DecodePng(c.data) : DecodeGif(c.data);
        EXPECT_EQ(bmp.width, c.width);
        EXPECT_EQ(bmp.height, c.height);
        EXPECT_EQ(bmp.pixels, c.pixels);
    }
}

TEST(EmbeddedImages, DamagedOrHugeImagesAreRefusedBeforeAllocating) {
    // Two RGBA rows of 1+2*4 bytes make 18, so the pixel data itself is complete.
    Bytes cut = Png(2, 2, 8, 6, false, Bytes(18, 0));
    cut.resize(cut.size() - 14); // into the last IDAT's checksum
    Bytes badLzw = kGifRun;
    badLzw[31] = 0xff; // first code is not a colour
    Bytes hugeGif = kGifRun;
    // Bytes 6..9 of a GIF hold the logical screen width and height, little-endian, so all 0xff
    // gives 65535x65535.
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xff;
    struct Bad {
        Bytes data;
        const char* message;
    } cases[] = {
        {Png(100000, 100000, 8, 6, false, {0}), "100000x100000 is too large"},
        {Png(1, 1, 8, 6, false, {5, 0, 0, 0, 0}), "row filter 5"},
        {Png(2, 1, 3, 0, false, {0, 0}), "bit depth 3 is not valid"},
        {Png(1, 1, 8, 3, false, {0, 0}), "without a PLTE"},
        {Png(4, 4, 8, 6, false, Bytes(5, 0)), "image data has"},
        {cut, "runs past the end"},
        {badLzw, "LZW stream starts"},
        {hugeGif, "65535x65535 is too large"},
        {Bytes(kGifRun.begin(), kGifRun.end() - 5), "cut off"},
    };
    // Each case must throw SwfError with the given text in its message. Returning normally is a
    // failure.
    for (const Bad& c : cases) {
        try {
            IsPng(c.data) ? DecodePng(c.data) : DecodeGif(c.data);
            ADD_FAILURE() << c.message << ": no error";
        } catch (const SwfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Through the engine: PNG in DefineBitsJPEG2, GIF in DefineBitsJPEG3 (whose
// alpha plane is not applied to them).
TEST(EmbeddedImages, DrawnFromTheJpegTags) {
    // A 1x1 RGB (colour type 2) image holding one pure green pixel.
    Bytes png = Png(1, 1, 8, 2, false, {0, 0, 255, 0});
    for (auto [code, image] : {std::pair{21, png}, std::pair{35, kGifChecker}}) {
        swfgen::Movie m(20, 20);
        // The body starts with character id 50, little-endian, the id the shape's BitmapFill
        // names.
        Bytes body{50, 0};
        // DefineBitsJPEG3 puts a 32-bit offset to the alpha data before the image. The image here
        // is small enough for the low byte alone.
        if (code == 35) body.insert(body.end(), {uint8_t(image.size()), 0, 0, 0});
        body.insert(body.end(), image.begin(), image.end());
        // A zlib stream follows as the alpha plane. The expected opaque red pixel shows it is not
        // applied to GIF data.
        if (code == 35) body.insert(body.end(), {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
        m.Tag(uint16_t(code), body);
        swfgen::Shape s;
        s.Rect(0, 0, 20, 20, s.BitmapFill(50, swfgen::Matrix::Scale(10, 10), false));
        m.Place(1, m.DefineShape(s));
        m.ShowFrame();
        auto p = test::Load(m);
        test::Canvas c = test::Render(*p, 20, 20);
        // Scale(10,10) spreads each bitmap pixel over 10x10, so (5,5) shows the image's top-left
        // pixel.
        EXPECT_EQ(c.At(5, 5), code == 21 ? 0xff00ff00u : 0xffff0000u);
        auto problems = Diagnose(*p).problems;
        EXPECT_TRUE(problems.empty()) << problems[0];
    }
}

} // namespace
} // namespace axplayer
