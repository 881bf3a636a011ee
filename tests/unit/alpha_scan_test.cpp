#include <gtest/gtest.h>

#include <optional>

#include "window/alpha_scan.h"

namespace ax {
namespace {

// A bottom-up frame built from image rows given top first ('#' opaque, '.' clear).
struct Frame {
    int width, height;
    std::vector<uint32_t> bits;
    explicit Frame(const std::vector<std::string>& rows) : width(int(rows[0].size())), height(int(rows.size())) {
        bits.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits[size_t(height - y - 1) * size_t(width) + size_t(x)] =
                    rows[size_t(y)][size_t(x)] == '#' ? 0x01000000u : 0x00FFFFFFu;
    }
};

// The scan into a region of its own; nothing when the frame is too wide.
std::optional<AlphaRegion> Scan(const uint32_t* bits, int width, int height,
                                const std::optional<Rect>& sub = std::nullopt) {
    AlphaRegion region;
    if (!RegionFromAlpha(bits, width, height, region, sub)) return std::nullopt;
    return region;
}

TEST(AlphaScan, RowsGiveTheirOwnRunsLeftToRight) {
    Frame f({"#.#.#.", // alternating: one rectangle per opaque pixel
             "..##..", "......", "######"});
    auto region = Scan(f.bits.data(), f.width, f.height);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->bound, (Rect{0, 0, 6, 4}));
    EXPECT_EQ(region->runs, (std::vector<Rect>{{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {2, 1, 4, 2}, {0, 3, 6, 4}}));
}

TEST(AlphaScan, LongRunsAreFoundWhateverTheirAlignment) {
    // Runs longer than the scanner's stride, starting and ending at odd places.
    Frame f({std::string(3, '.') + std::string(19, '#') + std::string(11, '.') + std::string(9, '#') + "."});
    auto region = Scan(f.bits.data(), f.width, f.height);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->runs, (std::vector<Rect>{{3, 0, 22, 1}, {33, 0, 42, 1}}));
}

// The window covers the sub-rectangle, so the region is relative to its
// corner, also where that corner lies outside the frame.
TEST(AlphaScan, SubRectangleClipsTheScanAndPlacesTheRegionAtItsCorner) {
    Frame f({"####", "####", "####"});
    auto region = Scan(f.bits.data(), f.width, f.height, Rect{1, 1, 10, 2});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->bound, (Rect{0, 0, 3, 1}));
    EXPECT_EQ(region->runs, (std::vector<Rect>{{0, 0, 3, 1}}));

    region = Scan(f.bits.data(), f.width, f.height, Rect{-2, -1, 3, 2});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->runs, (std::vector<Rect>{{2, 1, 5, 2}, {2, 2, 5, 3}}));
}

TEST(AlphaScan, EmptyAndTooWideFrames) {
    Frame empty({"....", "...."});
    auto region = Scan(empty.bits.data(), empty.width, empty.height);
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->runs.empty());
    EXPECT_EQ(OpaqueBounds(empty.bits.data(), empty.width, empty.height), (Rect{INT32_MAX, INT32_MAX, -1, -1}));

    std::vector<uint32_t> wide(4097, 0xFF000000u);
    EXPECT_FALSE(Scan(wide.data(), 4097, 1));
    // A region kept from an earlier frame does not survive a frame too wide to shape.
    AlphaRegion kept;
    ASSERT_TRUE(RegionFromAlpha(wide.data(), 4096, 1, kept));
    EXPECT_EQ(kept.runs, (std::vector<Rect>{{0, 0, 4096, 1}}));
    EXPECT_FALSE(RegionFromAlpha(wide.data(), 4097, 1, kept));
    EXPECT_TRUE(kept.runs.empty());
    std::vector<uint32_t> widest(4096, 0xFF000000u);
    EXPECT_TRUE(Scan(widest.data(), 4096, 1));
}

TEST(AlphaScan, OpaqueBoundsHoldEveryPaintedPixel) {
    Frame f({"......", "...#..", ".#....", "......"});
    EXPECT_EQ(OpaqueBounds(f.bits.data(), f.width, f.height), (Rect{1, 1, 4, 3}));
}

} // namespace
} // namespace ax
