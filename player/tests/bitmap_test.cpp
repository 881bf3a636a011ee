// Bitmaps through the whole engine: the JPEG tags with their tables and
// alpha, damaged image data reported by name, smoothed and nearest sampling.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/player_diagnostics.h"
#include "test_support.h"

namespace axplayer {
namespace {

using namespace test;
using JpegTag = swfgen::Movie::JpegTag;

// 16x16: left half opaque orange, right half half-transparent blue.
std::vector<uint32_t> TwoHalves() {
    std::vector<uint32_t> px(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? 0xffff8000u : 0x800000ffu;
    return px;
}

// The bitmap drawn 2:1 into a 32x32 movie; `spoil` may damage the file.
std::unique_ptr<MoviePlayer> JpegMovie(JpegTag tag, int copies = 1) {
    swfgen::Movie m(32, 32);
    uint16_t bmp = 0;
    for (int i = 0; i < copies; ++i) bmp = m.DefineJpeg(16, 16, TwoHalves(), tag);
    swfgen::Shape s;
    s.Rect(0, 0, 32, 32, s.BitmapFill(bmp, swfgen::Matrix::Scale(2, 2), false));
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    return Load(m);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

TEST(Jpeg, EachTagDecodesWithItsTablesAndAlpha) {
    struct Case {
        JpegTag tag;
        uint32_t right; // over the movie's white background
    } cases[] = {{JpegTag::Bits, 0xff0000ffu}, {JpegTag::Jpeg2, 0xff0000ffu}, {JpegTag::Jpeg3, 0xff7f7fffu}};
    for (const Case& c : cases) {
        // Two DefineBits share the one JPEGTables tag.
        auto p = JpegMovie(c.tag, c.tag == JpegTag::Bits ? 2 : 1);
        Canvas canvas = Render(*p, 32, 32, true);
        EXPECT_TRUE(Near(canvas.At(4, 16), 0xffff8000u, 6)) << std::hex << canvas.At(4, 16);
        EXPECT_TRUE(Near(canvas.At(28, 16), c.right, 6)) << std::hex << canvas.At(28, 16);
        auto problems = Diagnose(*p).problems;
        EXPECT_TRUE(problems.empty()) << problems[0];
        EXPECT_EQ(Diagnose(*p).skippedTags.count(6) + Diagnose(*p).skippedTags.count(21), 0u);
    }
}

TEST(Jpeg, DamagedDataIsReportedAndDrawnAsMissing) {
    swfgen::Movie m(32, 32);
    m.Tag(21, {100, 0, 0xff, 0xd8, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x7f}); // id 100, a frame header cut short
    swfgen::Shape s;
    s.Rect(0, 0, 32, 32, s.BitmapFill(100));
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    auto p = Load(m);
    Canvas c = Render(*p, 32, 32);
    EXPECT_EQ(c.At(10, 10), 0xffc0c0c0u);
    auto problems = Diagnose(*p).problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("DefineBitsJPEG2"), std::string::npos) << problems[0];
}

TEST(Bitmaps, SmoothedFillsBlendNeighboursAndOthersKeepThem) {
    for (bool smooth : {false, true}) {
        swfgen::Movie m(40, 10);
        uint16_t bmp = m.DefineBitmap(2, 1, {0xff000000u, 0xffffffffu});
        swfgen::Shape s;
        s.Rect(0, 0, 40, 10, s.BitmapFill(bmp, swfgen::Matrix::Scale(20, 10), false, smooth));
        m.Place(1, m.DefineShape(s));
        m.ShowFrame();
        auto p = Load(m);
        Canvas c = Render(*p, 40, 10);
        // Pixel 17 is between the two texel centres (10 and 30).
        int grey = Red(c.At(17, 5));
        if (smooth)
            EXPECT_NEAR(grey, 255 * 0.375, 3);
        else
            EXPECT_EQ(grey, 0);
    }
}

} // namespace
} // namespace axplayer
