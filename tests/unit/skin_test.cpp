/*
 * Covers the skin code from several sides. On geometry, it checks frame hit testing, composing a
 * frame from tiled and mirrored border pictures, and transparency runs. For pictures, it checks
 * BMP, JPEG and icon decoding with their error texts, plus the border-scheme and skin-file
 * containers. For caption controls, it checks placement, button slots, drag rules and icon-menu
 * items. Coordinates makes pictures whose pixels encode their tag, row and column, so a composed
 * pixel shows exactly which source pixel it came from.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "base/byte_io.h"
#include "skin/skin_file.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "swfgen/swfgen.h"

namespace ax {
namespace {

SkinImage Solid(int32_t w, int32_t h, uint32_t rgb) { return SkinImage::Filled(w, h, rgb); }

// A picture whose pixels tell where they came from: x in the blue byte, y in
// the green byte, and `tag` in the red byte.
SkinImage Coordinates(int32_t w, int32_t h, uint32_t tag) {
    SkinImage image = Solid(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.At(x, y) = tag << 16 | uint32_t(y) << 8 | uint32_t(x);
    return image;
}

// The six pictures of a scheme, stored as BMP files.
std::array<std::vector<uint8_t>, kFramePictureCount> SchemeFiles(const BorderScheme& s) {
    std::array<std::vector<uint8_t>, kFramePictureCount> files;
    for (size_t i = 0; i < files.size(); ++i)
        if (!s.pictures[i].Empty()) files[i] = EncodeBmp(s.pictures[i]);
    return files;
}

// A frame: corners 6 x 5 (top) and 6 x 4 (bottom), edges 3 wide, sides 4 wide.
BorderScheme SmallScheme() {
    BorderScheme s;
    s.pictures[kFrameCornerTop] = Coordinates(6, 5, 1);
    s.pictures[kFrameCornerBottom] = Coordinates(6, 4, 2);
    s.pictures[kFrameEdgeTop] = Coordinates(3, 5, 3);
    s.pictures[kFrameEdgeBottom] = Coordinates(3, 4, 4);
    s.pictures[kFrameEdgeSide] = Coordinates(4, 2, 5);
    return s;
}

std::vector<uint8_t> JpegOf(const SkinImage& image) {
    // Quality 100 keeps colours within the small tolerance JpegDecodes allows.
    return axplayer::swfgen::EncodeJpegFile(image.width, image.height, image.pixels, 100);
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(FrameHitTest, BandsCornersCaptionAndMaximized) {
    struct Case {
        int32_t x, y;
        bool control, maximized;
        int32_t code;
    };
    // A 200 x 150 form, sizing width 10 (corner zones of 40), caption bar 20 high.
    const Case cases[] = {
        {-1, 5, false, false, kHitNowhere},
        {200, 5, false, false, kHitNowhere},
        {195, 140, false, false, kHitBottomRight},
        {160, 147, false, false, kHitBottomRight},
        {159, 147, false, false, kHitBottom},
        {195, 110, false, false, kHitBottomRight},
        {5, 5, false, false, kHitTopLeft},
        {39, 5, false, false, kHitTopLeft},
        {40, 5, false, false, kHitTop},
        {5, 39, false, false, kHitTopLeft},
        {195, 39, false, false, kHitTopRight},
        {195, 40, false, false, kHitRight},
        {5, 110, false, false, kHitBottomLeft},
        {5, 109, false, false, kHitLeft},
        {100, 145, false, false, kHitBottom},
        {100, 15, false, false, kHitCaption},
        {100, 15, true, false, kHitClient},
        {100, 20, false, false, kHitClient},
        {5, 60, false, true, kHitClient},
        {195, 140, false, true, kHitClient},
        {100, 15, false, true, kHitCaption},
    };
    // With a sizing band of 10 on a 200 × 150 form, the edges are x ≥ 190, y ≥ 140 and so on, and
    // a corner wins within 40 pixels of it: x 160 is bottom-right but 159 is bottom, and y 110 is
    // bottom-left but 109 is left. Above y 20 the caption applies unless a control is there.
    // Maximized turns the bands off but keeps the caption.
    for (const Case& c : cases) {
        FrameHitInput in;
        in.owner = {200, 150};
        in.x = c.x;
        in.y = c.y;
        in.sizingWidth = 10;
        in.cornerZone = CornerZoneFor(10);
        in.edgeTopHeight = 20;
        in.enabledControlAt = c.control;
        in.maximized = c.maximized;
        EXPECT_EQ(FrameHitTest(in), c.code) << c.x << "," << c.y;
    }
    EXPECT_EQ(CornerZoneFor(10), 40);
    EXPECT_EQ(CornerZoneFor(30), 60);
    // The zone is 40 for a band of 10 and 60 for a band of 30, and it saturates at INT32_MAX
    // instead of overflowing.
    EXPECT_EQ(CornerZoneFor(INT32_MAX), INT32_MAX); // a record's absurd width stays in range
}

TEST(FrameHitTest, WideSizingBandReachesTheCornerZone) {
    FrameHitInput in;
    in.owner = {300, 200};
    in.sizingWidth = 30;
    in.cornerZone = CornerZoneFor(30);
    // With a band of 30 the zone is 60 pixels, so x 59 in the top band is still the corner and 60
    // is the top edge.
    in.x = 59;
    in.y = 29;
    EXPECT_EQ(FrameHitTest(in), kHitTopLeft);
    in.x = 60;
    EXPECT_EQ(FrameHitTest(in), kHitTop);
}

TEST(Frame, PiecesTileMirrorAndLeaveTheMovieArea) {
    const BorderScheme s = SmallScheme();
    ASSERT_TRUE(FramePicturesUsable(s));
    const Size client{20, 15};
    // The movie area starts right of the 4-wide side and below the 5-high top corner, and it ends
    // 4 in from the right and above the 4-high bottom.
    EXPECT_EQ(FrameClientArea(s, client), (Rect{4, 5, 16, 11}));
    const SkinImage f = ComposeFrame(s, client, 0xABCDEF, false);
    ASSERT_EQ(f.width, 20);
    ASSERT_EQ(f.height, 15);
    EXPECT_EQ(f.At(0, 0), 0x010000u);   // top-left corner as it is
    EXPECT_EQ(f.At(19, 0), 0x010000u);  // its mirror at the right
    EXPECT_EQ(f.At(14, 4), 0x010405u);  // mirrored: x 14 shows column 5
    // The top edge fills the gap between the two 6-wide corners, repeating its 3 columns from x 6.
    EXPECT_EQ(f.At(6, 2), 0x030200u);   // top edge from its first column
    EXPECT_EQ(f.At(10, 2), 0x030201u);  // tiled: column 4 of the strip is column 1
    EXPECT_EQ(f.At(0, 5), 0x050000u);   // left side starts below the top corner
    EXPECT_EQ(f.At(3, 8), 0x050103u);   // tiled downwards: row 3 is row 1
    EXPECT_EQ(f.At(19, 6), 0x050100u);  // right side mirrored
    EXPECT_EQ(f.At(0, 11), 0x020000u);  // bottom-left corner
    EXPECT_EQ(f.At(19, 14), 0x020300u); // bottom-right corner, mirrored
    // The bottom strip starts at row 11, so row 12 is the edge's row 1; x 7 is column 1.
    EXPECT_EQ(f.At(7, 12), 0x040101u);  // bottom edge
    EXPECT_EQ(f.At(10, 8), 0xABCDEFu);  // the movie area keeps the fill

    const auto rects = FramePieceRects(s, client);
    // The strips run between the corners: the top from 6 to 20 − 6 = 14 with the top corner's
    // height of 5, the right side from 16 to 20 between rows 5 and 11, and the bottom from row 11
    // to 15.
    EXPECT_EQ(rects[kTopStrip], (Rect{6, 0, 14, 5}));
    EXPECT_EQ(rects[kRightStrip], (Rect{16, 5, 20, 11}));
    EXPECT_EQ(rects[kBottomStrip], (Rect{6, 11, 14, 15}));
}

TEST(Frame, BackgroundTilesBelowTheTopCorner) {
    BorderScheme s = SmallScheme();
    s.pictures[kFrameBackground] = Coordinates(2, 2, 9);
    const SkinImage f = ComposeFrame(s, {20, 15}, 0, true);
    // The 2 × 2 background tiles from the movie area's top-left (4, 5): (7, 8) is (3, 3) from
    // there, which is column 1, row 1.
    EXPECT_EQ(f.At(4, 5), 0x090000u);
    EXPECT_EQ(f.At(7, 8), 0x090101u);
}

TEST(Frame, UnusablePicturesAreRecognised) {
    const auto broken = [](auto change) {
        BorderScheme s = SmallScheme();
        change(s);
        return FramePicturesUsable(s);
    };
    // Each edge must match its corner's height (top 5, bottom 4), and the edges and the side must
    // be present; the background is optional.
    EXPECT_FALSE(broken([](BorderScheme& s) { s.pictures[kFrameEdgeTop] = Coordinates(3, 4, 3); }));
    EXPECT_FALSE(broken([](BorderScheme& s) { s.pictures[kFrameEdgeBottom] = Coordinates(3, 5, 3); }));
    EXPECT_FALSE(broken([](BorderScheme& s) { s.pictures[kFrameEdgeTop] = {}; }));
    EXPECT_FALSE(broken([](BorderScheme& s) { s.pictures[kFrameEdgeSide] = {}; }));
    EXPECT_TRUE(broken([](BorderScheme& s) { s.pictures[kFrameBackground] = {}; }));
}

TEST(Frame, ASmallFormOverlapsRatherThanFails) {
    const BorderScheme s = SmallScheme();
    // Two 6-wide corners do not fit in 8 pixels, so they overlap instead of causing an error.
    const SkinImage f = ComposeFrame(s, {8, 6}, 0, false);
    EXPECT_EQ(f.width, 8);
    // x 7 falls inside the mirrored right corner at its column 0.
    EXPECT_EQ(f.At(7, 0), 0x010000u);
}

TEST(Region, ToleranceWidensEachChannel) {
    struct Case {
        uint32_t pixel, tolerance;
        bool transparent;
    };
    // Colour clFuchsia-like 0x00C08040 (red 0x40, green 0x80, blue 0xC0); pixels are 0xRRGGBB.
    const Case cases[] = {
        {0x4080C0, 0, true},         {0x4180C0, 0, false},       {0x3F80C0, 0, false},
        {0x4180C0, 0x020202, true},  {0x3F80C0, 0x020202, true}, {0x4280C0, 0x020202, false},
        {0x3E80C0, 0x020202, false}, {0x407FC1, 0x020202, true}, {0x4080C2, 0x020202, false},
        {0x4280C0, 0x000003, true},  {0x3F80C0, 0x000003, true}, {0x3E80C0, 0x000003, false},
        {0x4081C0, 0x000003, false},
    };
    // The cases require a tolerance t to accept a channel from t / 2 below the colour (rounded
    // down) up to t − t / 2 above it. For t = 2 that means 0x3F to 0x41; for t = 3 it means 0x3F
    // to 0x42. A channel whose tolerance is 0 must match exactly, as 0x81 green shows.
    for (const Case& c : cases)
        EXPECT_EQ(IsTransparentPixel(c.pixel, 0x00C08040, c.tolerance), c.transparent)
            << std::hex << c.pixel << " " << c.tolerance;
    // Ranges stop at the ends of a channel.
    EXPECT_TRUE(IsTransparentPixel(0x000000, 0x000000, 0xFFFFFF));
    EXPECT_TRUE(IsTransparentPixel(0xFFFFFF, 0xFFFFFF, 0xFFFFFF));
}

TEST(Region, RunsAreRowsOfNonTransparentPixels) {
    SkinImage image = Solid(6, 3, 0xFF00FF);
    image.At(1, 0) = image.At(2, 0) = image.At(4, 0) = 0x123456;
    for (int32_t x = 0; x < 6; ++x) image.At(x, 2) = 0x010101;
    // The key is 0xFF00FF in either byte order. Each run is a half-open rectangle one row high:
    // row 0 gives columns 1 to 2 and column 4, the transparent row 1 gives nothing, and row 2 is
    // full.
    const auto runs = RegionRuns(image, 0x00FF00FF, 0);
    EXPECT_EQ(runs, (std::vector<Rect>{{1, 0, 3, 1}, {4, 0, 5, 1}, {0, 2, 6, 3}}));
}

TEST(Pictures, BmpFormatsDecode) {
    // 24-bit through the writer, and an 8-bit paletted file written by hand.
    const SkinImage source = Coordinates(5, 3, 7);
    const SkinImage back = DecodeBmp(EncodeBmp(source));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.pixels, source.pixels);

    // The pixel data starts at 14 + 40 + 8 = 62, after the two palette entries. The height is
    // positive, so rows run bottom-up, and each row is padded to 4 bytes. The top row is indices
    // 0, 1 and the bottom row is 1, 0.
    std::vector<uint8_t> bmp = {
        'B', 'M', 0, 0, 0, 0, 0, 0, 0,    0,    14 + 40 + 8, 0, 0,    0,             // file header
        40,  0,   0, 0, 2, 0, 0, 0, 2,    0,    0,           0, 1,    0,    8,    0, // 2 x 2, 8 bits
        0,   0,   0, 0, 0, 0, 0, 0, 0,    0,    0,           0, 0,    0,    0,    0,
        2,   0,   0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x30,        0, 0xAA, 0xBB, 0xCC, 0, // palette: 2 colours (B, G, R)
        1,   0,   0, 0, 0, 1, 0, 0};                                                 // bottom row first
    const SkinImage p = DecodeBmp(bmp);
    EXPECT_EQ(p.At(0, 0), 0x302010u);
    EXPECT_EQ(p.At(1, 0), 0xCCBBAAu);
    EXPECT_EQ(p.At(0, 1), 0xCCBBAAu);
}

TEST(Pictures, BadPicturesAreReportedNotRead) {
    std::vector<uint8_t> good = EncodeBmp(Solid(4, 4, 1));
    // Cutting three bytes removes part of the last pixel row.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> huge = good;
    // Offsets 18 and 22 hold the width and height. A negative height means top-down and is
    // reported by its size, 5000.
    StoreI32(huge.data() + 18, 100000);
    std::vector<uint8_t> huge2 = good;
    StoreI32(huge2.data() + 18, 5000);
    StoreI32(huge2.data() + 22, -5000);
    std::vector<uint8_t> rle = good;
    // Offset 30 holds the compression field; 1 is run-length encoding.
    StoreU32(rle.data() + 30, 1);
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {truncated, "bitmap pixels end early"},
        {huge, "bitmap is too large (100000 x 4)"},
        {huge2, "bitmap is too large (5000 x 5000)"},
        {rle, "bitmap compression 1 is not supported"},
        {{'B', 'M', 1}, "not a BMP file"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(ErrorOf([&] { DecodeBmp(bytes); }), message);
    EXPECT_EQ(ErrorOf([] {
                  // Only a JPEG start is present. The decoder's own detail follows the fixed
                  // prefix, so only the prefix is compared.
                  DecodeJpeg(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 1, 2});
              }).rfind("JPEG picture does not decode: ", 0),
              0u);
    EXPECT_EQ(ErrorOf([] { DecodePictureOfClass("TMetafile", {}); }), "unknown picture class \"TMetafile\"");
}

TEST(Pictures, JpegDecodes) {
    const SkinImage source = Solid(9, 7, 0x3060C0);
    const SkinImage back = DecodeJpeg(JpegOf(source));
    ASSERT_EQ(back.width, 9);
    ASSERT_EQ(back.height, 7);
    const uint32_t p = back.At(4, 3);
    EXPECT_NEAR(int(p >> 16), 0x30, 3);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x60, 3);
    EXPECT_NEAR(int(p & 0xFF), 0xC0, 3);
}

TEST(Pictures, IconMaskShowsBlack) {
    // A 2 x 2 32-bit icon whose mask hides the top-left pixel.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    const uint8_t header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    ico.insert(ico.end(), header, header + 40);
    for (int i = 0; i < 4; ++i) ico.insert(ico.end(), {0x11, 0x22, 0x33, 0});
    // Each mask row takes 4 bytes. The top row has its high bit set, which hides pixel (0, 0).
    ico.insert(ico.end(), {0, 0, 0, 0, 0x80, 0, 0, 0}); // mask rows, bottom first
    StoreU32(ico.data() + 14, uint32_t(ico.size() - 22));
    const SkinImage p = DecodeIcon(ico);
    // A hidden pixel decodes as black, while the others keep the 0x332211 colour.
    EXPECT_EQ(p.At(0, 0), 0u);
    EXPECT_EQ(p.At(1, 0), 0x332211u);
    EXPECT_EQ(p.At(0, 1), 0x332211u);
}

TEST(SkinFiles, BorderSchemeRoundTripsWithJpegPictures) {
    const BorderScheme s = SmallScheme();
    auto files = SchemeFiles(s);
    // The side edge as a JPEG behind the 0, kind prefix.
    std::vector<uint8_t> jpeg = {0, 0, 0, 0, 2, 0, 0, 0};
    const std::vector<uint8_t> image = JpegOf(Solid(4, 2, 0x808080));
    jpeg.insert(jpeg.end(), image.begin(), image.end());
    files[kFrameEdgeSide] = jpeg;
    // A BMP behind the prefix with any other kind.
    std::vector<uint8_t> prefixed = {0, 0, 0, 0, 1, 0, 0, 0};
    prefixed.insert(prefixed.end(), files[kFrameEdgeTop].begin(), files[kFrameEdgeTop].end());
    files[kFrameEdgeTop] = prefixed;
    const std::vector<uint8_t> bytes = WriteBorderScheme(files, 0x00FF00FF, 0x020202, true);
    size_t used = 0;
    const BorderScheme back = ReadBorderScheme(bytes, &used);
    // The reader reports every written byte as used, so nothing trails the scheme.
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(back.pictures[kFrameCornerTop].pixels, s.pictures[kFrameCornerTop].pixels);
    EXPECT_EQ(back.pictures[kFrameEdgeTop].pixels, s.pictures[kFrameEdgeTop].pixels);
    // The side edge is compared only by width because JPEG is lossy.
    EXPECT_EQ(back.pictures[kFrameEdgeSide].width, 4);
    EXPECT_TRUE(back.pictures[kFrameBackground].Empty());
    EXPECT_EQ(back.TransparentColor, 0x00FF00FFu);
    EXPECT_EQ(back.TransparentColorTolerance, 0x020202u);
    EXPECT_TRUE(back.Transparent);
}

TEST(SkinFiles, BrokenSchemesNameTheirFault) {
    const std::vector<uint8_t> good = WriteBorderScheme(SmallScheme());
    std::vector<uint8_t> badSignature = good;
    badSignature[0] ^= 1;
    // A cut at 200 bytes falls inside the CornerBottom picture, and the message names it.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 200);
    // Losing only the last byte still fails, in the fields after the pictures.
    std::vector<uint8_t> noTail(good.begin(), good.end() - 1);
    auto files = SchemeFiles(SmallScheme());
    // This JPEG has only a few start bytes, so decoding fails when the scheme is read.
    files[kFrameCornerBottom] = {0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xD8, 0xFF};
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {badSignature, kBadBorderScheme},
        {{1, 2}, kBadBorderScheme},
        {truncated, "border scheme picture CornerBottom: unexpected end of data"},
        {noTail, "border scheme: unexpected end of data"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(ErrorOf([&] { ReadBorderScheme(bytes); }), message);
    const std::string jpegError = ErrorOf([&] { ReadBorderScheme(WriteBorderScheme(files, 0, 0, false)); });
    EXPECT_EQ(jpegError.rfind("border scheme picture CornerBottom: JPEG picture does not decode", 0), 0u) << jpegError;
}

TEST(SkinFiles, SkinFileReadsTheDeclaredSchemeAndTwelveEntries) {
    std::vector<uint8_t> scheme = WriteBorderScheme(SmallScheme());
    // The skin file stores the scheme's declared length, so the extra bytes survive even though
    // the scheme reader stops before them.
    scheme.insert(scheme.end(), {9, 9, 9}); // more than the scheme reader uses
    std::array<std::optional<ButtonPictureData>, kButtonSlotCount> buttons;
    buttons[0] = ButtonPictureData{kBitmapClass, EncodeBmp(Solid(16, 14, 0x00FF00))};
    buttons[5] = ButtonPictureData{"TMetafile", {1, 2, 3}}; // unknown class: read past, not decoded
    buttons[11] = ButtonPictureData{kBitmapClass, EncodeBmp(Solid(16, 14, 0xFF0000))};
    const std::vector<uint8_t> bytes = WriteSkinFile(scheme, buttons);
    const SkinFile file = ReadSkinFile(bytes);
    // The scheme comes back byte for byte, extra bytes included.
    EXPECT_EQ(file.scheme, scheme);
    EXPECT_FALSE(file.buttons[1]);
    ASSERT_TRUE(file.buttons[5]);
    EXPECT_EQ(file.buttons[5]->className, "TMetafile");
    ASSERT_TRUE(file.buttons[11]);
    EXPECT_EQ(DecodePictureOfClass(file.buttons[11]->className, file.buttons[11]->data).At(0, 0), 0xFF0000u);
    EXPECT_NO_THROW(ReadBorderScheme(file.scheme));

    std::vector<uint8_t> version1 = bytes, badSignature = bytes;
    // The dword at offset 4 is the version; 1 is rejected.
    StoreU32(version1.data() + 4, 1);
    badSignature[3] = 0;
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 5);
    EXPECT_EQ(ErrorOf([&] { ReadSkinFile(version1); }), kInvalidFileVersion);
    EXPECT_EQ(ErrorOf([&] { ReadSkinFile(badSignature); }), kInvalidSignature);
    EXPECT_EQ(ErrorOf([&] { ReadSkinFile(truncated); }), "skin file: unexpected end of data");
    // The builder's check decodes every picture.
    EXPECT_EQ(ErrorOf([&] { ValidateSkin(bytes, ".bsk"); }), "button picture 5: unknown picture class \"TMetafile\"");
    buttons[5].reset();
    // With the unknown class gone, every picture decodes.
    EXPECT_EQ(ErrorOf([&] { ValidateSkin(WriteSkinFile(scheme, buttons), ".bsk"); }), "");
    // The extension must be ".bsc" or ".bsk".
    EXPECT_EQ(ErrorOf([&] { ValidateSkin(scheme, ".skn"); }), "a skin file ends in \".bsc\" or \".bsk\", not \".skn\"");
}

TEST(SkinFiles, ButtonStreamIsClassNameThenPicture) {
    const ButtonPictureData picture{kBitmapClass, EncodeBmp(Solid(3, 2, 5))};
    const ButtonPictureData back = ReadButtonStream(WriteButtonStream(picture));
    EXPECT_EQ(back.className, kBitmapClass);
    EXPECT_EQ(back.data, picture.data);
    EXPECT_EQ(ErrorOf([] {
                  // The leading dword declares 200 bytes, but only one follows.
                  ReadButtonStream(std::vector<uint8_t>{200, 0, 0, 0, 'T'});
              }),
              "button picture: unexpected end of data");
}

TEST(CaptionControls, PlacedByAnchorsOnTheDesignSize) {
    struct Case {
        Point design;
        Size control;
        uint32_t anchors;
        Point placed;
    };
    // The form is twice the design's width and three times its height.
    const Size form{400, 300}, design{200, 100};
    const Case cases[] = {
        {{92, 10}, {16, 14}, kAnchorTop, {192, 10}},                  // centred horizontally
        {{92, 10}, {16, 14}, kAnchorLeft | kAnchorTop, {92, 10}},     // stays
        {{180, 10}, {16, 14}, kAnchorRight | kAnchorTop, {380, 10}},  // keeps its distance from the right
        {{10, 80}, {16, 14}, kAnchorLeft | kAnchorBottom, {10, 280}}, // and from the bottom
        {{10, 43}, {16, 14}, kAnchorLeft, {10, 143}},                 // (7 + 43) * 3 - 7
        {{10, 42}, {15, 15}, kAnchorLeft, {10, 140}},                 // (7 + 42) * 3 - 7 = 140
        {{10, 20}, {16, 14}, kAnchorLeft | kAnchorRight, {210, 74}},  // right wins over left
    };
    // Top only centres x: the centre at 100 maps to 200, minus 8 gives 192. Right keeps 20 from
    // the right edge, giving 400 − 20 = 380, and bottom does the same vertically. Left with right
    // moves by the width difference, giving 10 + 200 = 210, while y scales: (20 + 7) × 3 − 7 = 74.
    for (const Case& c : cases) EXPECT_EQ(PlaceCaptionControl(c.design, c.control, c.anchors, form, design), c.placed);
    // Halves go to the even neighbour: (8 + 1) * 300 / 200 = 13.5 -> 14.
    EXPECT_EQ(PlaceCaptionControl({1, 0}, {16, 14}, kAnchorTop, {300, 100}, {200, 100}).x, 14 - 8);
    // No design size: nothing to scale by.
    EXPECT_EQ(PlaceCaptionControl({5, 6}, {16, 14}, 0, form, {0, 0}), (Point{5, 6}));
    // Places from the record at the ends of the range stay in it.
    EXPECT_EQ(PlaceCaptionControl({INT32_MAX, INT32_MIN}, {16, 14}, kAnchorRight | kAnchorBottom, form, {-5, 5}),
              (Point{INT32_MAX, INT32_MIN + 295}));
    // Scaling 2^31 − 1 by the form-to-design ratio would overflow, so the result is clamped at
    // INT32_MAX.
    EXPECT_EQ(PlaceCaptionControl({INT32_MAX, 0}, {16, 14}, 0, {INT32_MAX, 10}, {1, 10}).x, INT32_MAX);
}

TEST(CaptionControls, ButtonSlotsAndBuiltInImages) {
    using B = CaptionButton;
    using L = ButtonLook;
    struct Case {
        B button;
        L look;
        bool restore;
        int slot;
    };
    const Case cases[] = {
        {B::Minimize, L::Resting, false, 0}, {B::Minimize, L::Pressed, true, 1},  {B::Minimize, L::Hover, true, 8},
        {B::Maximize, L::Resting, false, 2}, {B::Maximize, L::Pressed, false, 3}, {B::Maximize, L::Hover, false, 9},
        {B::Maximize, L::Resting, true, 4},  {B::Maximize, L::Pressed, true, 5},  {B::Maximize, L::Hover, true, 10},
        {B::Close, L::Resting, false, 6},    {B::Close, L::Pressed, false, 7},    {B::Close, L::Hover, true, 11},
    };
    // Minimize and close ignore the restore flag. Maximize uses slots 2, 3 and 9, or 4, 5 and 10
    // when restoring, and hover has its own slots from 8 to 11.
    for (const Case& c : cases) EXPECT_EQ(ButtonSlot(c.button, c.look, c.restore), c.slot);
    // Hover slots reuse the resting images: 8 shows 0, 9 shows 2, 10 shows 4 and 11 shows 6.
    const int images[12] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6};
    for (int slot = 0; slot < 12; ++slot) EXPECT_EQ(BuiltInButtonImage(slot), images[slot]);
    // Every built-in look differs from the others.
    for (int a = 0; a < kBuiltInButtonImages; ++a)
        for (int b = a + 1; b < kBuiltInButtonImages; ++b)
            EXPECT_NE(BuiltInButtonPicture(a).pixels, BuiltInButtonPicture(b).pixels) << a << " " << b;
}

TEST(CaptionControls, DragQuery) {
    struct Case {
        bool label, form, maximized, dragWhenMaximized, clickToMove;
        int32_t cursorY;
        bool outside, allowed;
    };
    // The form's top at 100, the caption bar 20 high.
    const Case cases[] = {
        {true, false, false, false, false, 300, false, true},  // the caption label drags
        {false, true, false, false, false, 119, false, true},  // the caption bar drags
        {false, true, false, false, false, 120, false, false}, // below it, no
        {false, true, false, false, true, 200, true, true},    // click-to-move: the frame outside the movie
        {false, true, false, false, true, 200, false, false},
        {false, false, false, false, true, 110, true, false}, // a button never drags
        {true, false, true, false, false, 110, false, false}, // maximized, unless allowed
        {true, false, true, true, false, 110, false, true},
    };
    // The caption label drags from anywhere. The form drags only within the caption bar, 100 ≤ y <
    // 120, or, with click-to-move, outside the movie area. Neither one drags a button. Maximized
    // or full screen blocks dragging unless dragWhenMaximized is set.
    for (const Case& c : cases) {
        SkinDragInput in;
        in.overCaptionLabel = c.label;
        in.overForm = c.form;
        in.maximizedOrFullScreen = c.maximized;
        in.dragWhenMaximized = c.dragWhenMaximized;
        in.clickToMove = c.clickToMove;
        in.cursorScreenY = c.cursorY;
        in.formTop = 100;
        in.edgeTopHeight = 20;
        in.cursorOutsideMovieArea = c.outside;
        EXPECT_EQ(SkinDragAllowed(in), c.allowed) << c.cursorY;
    }
}

TEST(CaptionControls, IconMenuItems) {
    struct Case {
        bool maximized, docked, resizable;
        bool restore, maximize, size, move;
    };
    const Case cases[] = {
        {false, false, true, false, true, true, true},  {false, false, false, false, true, false, true},
        {true, false, true, true, false, false, false}, {false, true, true, false, false, true, true},
        {true, true, false, true, false, false, false},
    };
    // Restore is offered only when maximized. Maximize needs neither maximized nor docked, Size
    // needs resizable and not maximized, and Move is offered whenever the window is not maximized.
    for (const Case& c : cases) {
        const IconMenuState items = IconMenuItems(c.maximized, c.docked, c.resizable);
        EXPECT_EQ(items.restore, c.restore);
        EXPECT_EQ(items.maximize, c.maximize);
        EXPECT_EQ(items.size, c.size);
        EXPECT_EQ(items.move, c.move);
    }
}

} // namespace
} // namespace ax
