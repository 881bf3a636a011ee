// The skin's window region from runs of rectangles: made in batches, the
// union must equal the region made in one go.
#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "skin/skin_drawing.h"
#include "skin/skin_geometry.h"

namespace ax {
namespace {

TEST(SkinRegion, BatchesMakeTheSameRegionAsOneBatch) {
    // A checkerboard gives one rectangle per opaque pixel: 2500 of them.
    SkinImage image = SkinImage::Filled(100, 50, 0xFF00FF);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = y % 2; x < image.width; x += 2) image.At(x, y) = 0x000000;
    const auto runs = RegionRuns(image, 0x00FF00FF, 0);
    ASSERT_EQ(runs.size(), 2500u);
    UniqueGdiObject batched(RegionFromRuns(runs));
    UniqueGdiObject whole(RegionFromRuns(runs, runs.size()));
    ASSERT_TRUE(batched);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(::EqualRgn(static_cast<HRGN>(batched.get()), static_cast<HRGN>(whole.get())));
    EXPECT_TRUE(::PtInRegion(static_cast<HRGN>(batched.get()), 0, 0));
    EXPECT_FALSE(::PtInRegion(static_cast<HRGN>(batched.get()), 1, 0));
    EXPECT_TRUE(::PtInRegion(static_cast<HRGN>(batched.get()), 99, 49));
    EXPECT_FALSE(::PtInRegion(static_cast<HRGN>(batched.get()), 98, 49));
}

} // namespace
} // namespace ax
