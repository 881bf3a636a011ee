/*
 * Pure arithmetic for the progress window, kept apart from its window calls.
 */
#include "ui/progress_layout.h"

#include <algorithm>

#include "base/delphi_math.h"

namespace ax {

ProgressTextLayout LayOutProgressText(int32_t labelLeft, int32_t labelWidth, int32_t barWidth) {
    const int32_t full = std::max(labelWidth, barWidth);
    // Margin labelLeft on both sides: left 8, label 300 and bar 250 give full 300 and client 316.
    return {full, 2 * labelLeft + full};
}

int32_t FileProgressCover(int32_t percent, int32_t fullWidth) {
    return int32_t(RoundHalfEven(double(int64_t(percent) * fullWidth) / 100.0));
}

int32_t ShownFileProgress(int32_t percent, int32_t currentFileSize) {
    return currentFileSize > kLargeFileBytes ? percent : 100;
}

Origin CentredOnMonitor(const Rect& monitor, int32_t width, int32_t height) {
    // Sums in 64 bits so far-off monitor coordinates cannot overflow before halving.
    return {int32_t((int64_t(monitor.left) + monitor.right) / 2 - width / 2),
            int32_t((int64_t(monitor.top) + monitor.bottom) / 2 - height / 2)};
}

bool HoldProgressBriefly(int64_t programFileSize) { return programFileSize < kBriefSessionBytes; }

} // namespace ax
