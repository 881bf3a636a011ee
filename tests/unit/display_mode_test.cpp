/*
 * Tests how the settings' display-mode field becomes a requested size, depth and fallback flag,
 * and the order in which TryDisplayMode asks a display for modes. A fake display accepts a given
 * set of modes and records every request, repeats included, so each case can compare the full
 * sequence of attempts and the mode that was finally set.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "devices/display_mode.h"

namespace ax {
namespace {

// A display that accepts some modes and records every one asked for.
struct FakeDisplay : DisplayModeSetter {
    // Modes are matched as width, height and depth together, so a size accepted at 24 bits still
    // refuses 32.
    std::set<std::tuple<int32_t, int32_t, int32_t>> accepted;
    // Every attempt is kept in order, including repeats of the same mode.
    std::vector<DisplayMode> asked;
    bool SetDisplayMode(int32_t width, int32_t height, int32_t depth) override {
        asked.push_back({width, height, depth});
        return accepted.count({width, height, depth}) > 0;
    }
};

// Codes 1 to 8 pick a size at depth 0 with fallback. With the sign bit also set, the low code
// still picks the size (2 gives 320 x 240) but the depth becomes 16 and fallback is off.
// kCustomDisplayMode and -1 both give the custom mode, with and without fallback.
TEST(DisplayMode, TheFieldChoosesSizeDepthAndFallback) {
    const DisplayMode custom{720, 400, 8};
    struct Case {
        int32_t field;
        std::optional<DisplayModeChoice> choice;
    } cases[] = {
        {0, std::nullopt},
        {int32_t(0x80000000), std::nullopt}, // the sign bit alone
        {1, DisplayModeChoice{{320, 200, 0}, true}},
        {2, DisplayModeChoice{{320, 240, 0}, true}},
        {3, DisplayModeChoice{{512, 384, 0}, true}},
        {4, DisplayModeChoice{{640, 480, 0}, true}},
        {5, DisplayModeChoice{{800, 600, 0}, true}},
        {6, DisplayModeChoice{{1024, 768, 0}, true}},
        {7, DisplayModeChoice{{1280, 1024, 0}, true}},
        {8, DisplayModeChoice{{1600, 1200, 0}, true}},
        {int32_t(0x80000002), DisplayModeChoice{{320, 240, 16}, false}},
        {kCustomDisplayMode, DisplayModeChoice{custom, true}},
        {-1, DisplayModeChoice{custom, false}}, // what the movie's command stores
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseDisplayMode(c.field, custom), c.choice) << c.field;
}

// Depth 0 asks for the preferred depth passed in (32) and then 24, and 16 is followed by 15; 8 and
// 20 have no alternate and are asked twice unchanged. With fallback the same depths are then tried
// at a neighbouring size, such as 800 x 600 to 640 x 480 or 512 x 384 to 640 x 480, and 1024 x 768
// has none, so it is tried again. Without fallback only the requested size is tried.
TEST(DisplayMode, AttemptsRunInTheirOrderAndStopAtTheFirstAccepted) {
    struct Case {
        const char* what;
        DisplayMode request;
        bool fallback;
        std::vector<DisplayMode> accepted;
        std::vector<DisplayMode> asked;
        std::optional<DisplayMode> set;
    } cases[] = {
        {"800 x 600 refused at both depths: 640 x 480",
         {800, 600, 0},
         true,
         {{640, 480, 24}},
         {{800, 600, 32}, {800, 600, 24}, {640, 480, 32}, {640, 480, 24}},
         DisplayMode{640, 480, 24}},
        {"accepted at once", {1024, 768, 0}, true, {{1024, 768, 32}}, {{1024, 768, 32}}, DisplayMode{1024, 768, 32}},
        {"320 x 240 falls back to 320 x 200",
         {320, 240, 0},
         true,
         {{320, 200, 32}},
         {{320, 240, 32}, {320, 240, 24}, {320, 200, 32}},
         DisplayMode{320, 200, 32}},
        {"16 bits without fallback: 16 then 15 only",
         {320, 240, 16},
         false,
         {{320, 200, 16}},
         {{320, 240, 16}, {320, 240, 15}},
         std::nullopt},
        {"1024 x 768 has no neighbour: the same size again",
         {1024, 768, 0},
         true,
         {},
         {{1024, 768, 32}, {1024, 768, 24}, {1024, 768, 32}, {1024, 768, 24}},
         std::nullopt},
        {"8 bits has no alternate", {720, 400, 8}, true, {}, {{720, 400, 8}, {720, 400, 8}}, std::nullopt},
        {"20 bits is tried twice unchanged",
         {640, 480, 20},
         true,
         {{512, 384, 20}},
         {{640, 480, 20}, {640, 480, 20}, {512, 384, 20}},
         DisplayMode{512, 384, 20}},
        {"512 x 384 to 640 x 480 at 15 bits",
         {512, 384, 16},
         true,
         {{640, 480, 15}},
         {{512, 384, 16}, {512, 384, 15}, {640, 480, 16}, {640, 480, 15}},
         DisplayMode{640, 480, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplay display;
        for (const DisplayMode& m : c.accepted) display.accepted.insert({m.width, m.height, m.depth});
        // TryDisplayMode takes the mode by reference and leaves the accepted one in it, so a copy
        // is passed.
        DisplayMode mode = c.request;
        // The result is true exactly when some attempt was accepted, and the asked list shows the
        // attempts stop at that one.
        EXPECT_EQ(TryDisplayMode(display, mode, c.fallback, 32), c.set.has_value());
        EXPECT_EQ(display.asked, c.asked);
        if (c.set) {
            EXPECT_EQ(mode, *c.set);
        }
    }
}

} // namespace
} // namespace ax
