#include "settings/setup_layout.h"

#include <algorithm>
#include <cmath>

namespace ax {
namespace {

constexpr int kMargin = 10;
constexpr int kBoxWidth = 16, kBoxHeight = 17;

int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace

SetupLayout LayOutSetup(const SetupLayoutInput& in) {
    SetupLayout out;
    int rowGap = 10;
    const int column = RoundHalfEven(in.clientWidth / 2.0) - 10;
    const int visibleCount = int(std::count(in.visible.begin(), in.visible.end(), true));
    for (int pass = 0; pass < 4; ++pass) {
        const int headerWidth = in.clientWidth - in.headerLeft - 10;
        const int headerBottom = in.headerTop + (in.headerHeight ? in.headerHeight(headerWidth) : 0);
        out.header = {in.headerLeft, in.headerTop, in.headerLeft + headerWidth, headerBottom};
        const int separatorTop = std::max(headerBottom + 10, in.iconBottom + 10);
        int rowTop = separatorTop + 16;
        int lowest = rowTop;
        int placed = 0;
        for (int i = 0; i < kSetupSwitchCount; ++i) {
            if (!in.visible[size_t(i)]) continue;
            const bool left = placed % 2 == 0;
            if (left && placed > 0) rowTop = lowest + rowGap;
            const int x = left ? kMargin : kMargin + column;
            out.boxes[size_t(i)] = {x, rowTop, x + kBoxWidth, rowTop + kBoxHeight};
            const int labelWidth = column - 40;
            const int labelHeight = in.labelHeight ? in.labelHeight(i, labelWidth) : 0;
            out.labels[size_t(i)] = {x + 16, rowTop + 2, x + 16 + labelWidth, rowTop + 2 + labelHeight};
            lowest = std::max(lowest, rowTop + 2 + labelHeight);
            ++placed;
        }
        out.separator = {kMargin - 4, separatorTop, kMargin - 4 + in.clientWidth - 2 * kMargin + 8, separatorTop + 1};
        if (pass == 0) {
            if (visibleCount > 2)
                rowGap = RoundHalfEven(double(in.clientHeight - lowest - 30) / (visibleCount / 2)) + 10;
            out.neededClientHeight = std::max(out.neededClientHeight, lowest + 30);
        }
    }
    return out;
}

} // namespace ax
