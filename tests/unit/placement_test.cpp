/*
 * Checks window placement arithmetic and the reading of a Flash movie header. Alignment, explicit
 * size, aspect fitting and the initial dock edge get small worked numbers. The header reader gets
 * the same body once plain under FWS and once zlib-compressed under CWS, and must give equal
 * results.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "app/window_placement.h"
#include "flashhost/movie_header.h"

namespace ax {
namespace {

TEST(WindowPlacement, AlignmentOnEachAxis) {
    // Monitor from 100 to 1100, window 301 wide, offset 40.
    const std::pair<int, int32_t> cases[] = {{0, 140}, {1, 100}, {2, 449}, {3, 799}, {4, 40}, {-1, 40}};
    for (auto [alignment, expected] : cases) EXPECT_EQ(AlignedPosition(alignment, 40, 100, 1100, 301), expected);
    // (-1000 + 0 - 301) / 2 = -650.5, which becomes -650.
    EXPECT_EQ(AlignedPosition(2, 0, -1000, 0, 301), -650); // centring truncates toward zero
}

TEST(WindowPlacement, ExplicitSizeAndAspect) {
    ProjectSettings s;
    s.SetWindowWidth(50);
    s.SetWindowHeight(25);
    Rect monitor{0, 0, 1024, 768};
    EXPECT_EQ(ExplicitWindowSize(s, monitor), (Size{50, 25}));
    s.SetSizeInPercent(1);
    // In percent the width and height are shares of the monitor: 50% of 1024 is 512, 25% of 768 is
    // 192.
    EXPECT_EQ(ExplicitWindowSize(s, monitor), (Size{512, 192}));
    // The size shrinks to the movie's 4:3: 800 x 300 is limited by its height to 400 wide; a zero
    // movie size leaves the size unchanged.
    EXPECT_EQ(FitToAspect({800, 300}, {400, 300}), (Size{400, 300}));
    EXPECT_EQ(FitToAspect({400, 900}, {400, 300}), (Size{400, 300}));
    EXPECT_EQ(FitToAspect({400, 300}, {0, 0}), (Size{400, 300}));
}

TEST(WindowPlacement, InitialDockEdgePrefersTheVerticalAlignment) {
    ProjectSettings s;
    s.SetVerticalAlignment(3);
    s.SetDockBottom(1);
    s.SetHorizontalAlignment(1);
    s.SetDockLeft(1);
    EXPECT_EQ(InitialDockEdge(s), DockEdge::Bottom);
    s.SetDockBottom(0);
    EXPECT_EQ(InitialDockEdge(s), DockEdge::Left);
    s.SetDockLeft(2); // only 1 docks
    EXPECT_EQ(InitialDockEdge(s), DockEdge::None);
}

TEST(MovieHeader, ReadsPlainAndCompressedHeaders) {
    // Version 8, a 15-bit rectangle 0..8000 x 0..6000 twips, 24 fps, 10 frames, a background colour.
    const std::vector<uint8_t> body = {0x78, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x0B, 0xB8, 0x00,
                                       0x00, 0x18, 10,   0,    0x43, 0x02, 0x11, 0x22, 0x33};
    std::vector<uint8_t> fws = {'F', 'W', 'S', 8, 26, 0, 0, 0};
    fws.insert(fws.end(), body.begin(), body.end());
    std::vector<uint8_t> cws = {'C', 'W', 'S', 8, 26, 0, 0, 0};
    // compress sets packedSize to the real length, so only those bytes follow the 8-byte header.
    uLongf packedSize = compressBound(uLong(body.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, body.data(), uLong(body.size())), Z_OK);
    cws.insert(cws.end(), packed.begin(), packed.begin() + packedSize);

    for (const auto& movie : {fws, cws}) {
        MovieHeader h = ReadMovieHeader(movie);
        EXPECT_EQ(h.Version, 8);
        // 26 is 8 header bytes plus 18 body bytes; 8000 twips at 20 per pixel give 400.
        EXPECT_EQ(h.FileLength, 26u);
        EXPECT_EQ(h.MovieWidth(), 400);
        EXPECT_EQ(h.MovieHeight(), 300);
        EXPECT_EQ(h.FrameCount, 10u);
        EXPECT_EQ(h.BackgroundColor, 0x112233u);
        EXPECT_FLOAT_EQ(MovieFrameRate(h), 24.0f);
    }

    // A truncated header keeps what was read; a wrong signature reads nothing.
    MovieHeader cut = ReadMovieHeader(std::span(fws).first(12));
    EXPECT_EQ(cut.Version, 8);
    EXPECT_EQ(cut.FrameXMax, 0);
    EXPECT_EQ(ReadMovieHeader(std::vector<uint8_t>{'Z', 'W', 'S', 9}).Version, 0);
    MovieHeader old;
    old.Version = 2;
    // The same fixed value that gives 24 in the version-8 header gives 12 for version 2.
    old.FrameRateFixed = 0x1800;
    EXPECT_FLOAT_EQ(MovieFrameRate(old), 12.0f);
}

} // namespace
} // namespace ax
