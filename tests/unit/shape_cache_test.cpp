#include <gtest/gtest.h>

#include "window/shape_cache.h"

namespace ax {
namespace {

// A character cycling through poses: each outline keeps its slot while it
// is in use, and a new one takes the slot used longest ago.
TEST(ShapeCache, OutlinesKeepTheirSlotsAndTheLeastRecentlyUsedMakesRoom) {
    const std::vector<Rect> a{{0, 0, 4, 1}, {1, 1, 3, 2}}, b{{0, 0, 4, 1}, {1, 1, 2, 2}}, c{}, d{{5, 5, 6, 6}};
    struct Step {
        const std::vector<Rect>* runs;
        size_t slot;
        bool found;
    };
    const Step steps[] = {
        {&a, 0, false}, {&b, 1, false}, {&a, 0, true}, {&b, 1, true},
        {&c, 0, false}, // a was used longest ago
        {&b, 1, true},  {&d, 0, false}, {&a, 1, false}, {&d, 0, true},
    };
    ShapeCache cache(2);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const ShapeCache::Slot slot = cache.Find(*steps[i].runs);
        EXPECT_EQ(slot.index, steps[i].slot);
        EXPECT_EQ(slot.found, steps[i].found);
    }
    cache.Clear();
    EXPECT_FALSE(cache.Find(d).found);
}

} // namespace
} // namespace ax
