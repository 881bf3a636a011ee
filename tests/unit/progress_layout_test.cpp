/*
 * Checks the pure arithmetic behind the progress display: how wide the message box is, how much of
 * the bar is covered for a file, where the box sits on a monitor, and when the display is held up
 * briefly.
 */
#include <gtest/gtest.h>

#include "ui/progress_layout.h"

namespace ax {
namespace {

TEST(ProgressLayout, WidthFollowsTheMessageButNeverNarrowerThanTheBar) {
    EXPECT_EQ(LayOutProgressText(8, 300, 150).fullWidth, 300);
    // clientWidth adds twice the first argument to fullWidth: 300 + 2 × 8 = 316, and in the next
    // case 150 + 16 = 166.
    EXPECT_EQ(LayOutProgressText(8, 300, 150).clientWidth, 316);
    // A 40-pixel message is narrower than the 150-pixel bar, so the bar's width wins.
    EXPECT_EQ(LayOutProgressText(8, 40, 150).fullWidth, 150);
    EXPECT_EQ(LayOutProgressText(8, 40, 150).clientWidth, 166);
}

// Files of at most 500000 bytes show a full cover of 300 whatever their percent. From 500001 bytes
// the cover follows the percent: 50 of 300 gives 150, and 0 gives nothing.
TEST(ProgressLayout, CoverGrowsOnlyForLargeFiles) {
    const struct {
        const char* what;
        int32_t percent, fileSize, cover;
    } cases[] = {
        {"small file at its start", 0, 500000, 300}, {"small file on its way", 37, 12, 300},
        {"large file at its start", 0, 500001, 0},   {"large file half done", 50, 2000000, 150},
        {"large file done", 100, 2000000, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileProgressCover(ShownFileProgress(c.percent, c.fileSize), 300), c.cover) << c.what;
    // Nearest integer, halves to even.
    EXPECT_EQ(FileProgressCover(1, 150), 2);
    // 1 × 250 / 100 = 2.5 rounds to the even 2, as 1.5 rounds up to 2 above; 4.5 rounds down to 4
    // below, and 33 × 333 / 100 = 109.89 gives 110.
    EXPECT_EQ(FileProgressCover(1, 250), 2);
    EXPECT_EQ(FileProgressCover(3, 150), 4);
    EXPECT_EQ(FileProgressCover(33, 333), 110);
}

// The left edge is half the sum of the monitor's left and right edges minus half the width; the
// top edge is worked out the same way. For the first case: 1024 / 2 − 424 / 2 = 300 and 768 / 2 −
// 90 / 2 = 339.
TEST(ProgressLayout, CentredOnTheMonitorInUse) {
    const struct {
        Rect monitor;
        int32_t width, height;
        Origin origin;
    } cases[] = {
        {{0, 0, 1024, 768}, 424, 90, {300, 339}},
        {{1024, 0, 2048, 768}, 425, 91, {1324, 339}},
        {{-1281, -1, 0, 1024}, 100, 100, {-690, 461}}, // sums halve towards zero
    };
    for (const auto& c : cases) {
        const Origin o = CentredOnMonitor(c.monitor, c.width, c.height);
        EXPECT_EQ(o.left, c.origin.left);
        EXPECT_EQ(o.top, c.origin.top);
    }
}

// The cut-off is 20000000: one byte less is held briefly, and so is the unknown size −1.
TEST(ProgressLayout, HeldUpBrieflyForSmallOrUnknownPrograms) {
    EXPECT_TRUE(HoldProgressBriefly(19999999));
    EXPECT_TRUE(HoldProgressBriefly(-1));
    EXPECT_FALSE(HoldProgressBriefly(20000000));
}

} // namespace
} // namespace ax
