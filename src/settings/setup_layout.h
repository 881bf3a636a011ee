#pragma once
// Where the setup dialog puts its header, separator and the visible switch
// check boxes with their labels: two columns, rows spread over the height
// the dialog has.
#include <array>
#include <functional>

#include "app/window_placement.h"

namespace ax {

inline constexpr int kSetupSwitchCount = 9;

struct SetupLayoutInput {
    int clientWidth = 0, clientHeight = 0;
    int headerLeft = 0, headerTop = 0;
    int iconBottom = 0;
    std::array<bool, kSetupSwitchCount> visible{};
    // Heights of the wrapped header and of label `index` at a width.
    std::function<int(int width)> headerHeight;
    std::function<int(int index, int width)> labelHeight;
};

struct SetupLayout {
    Rect header, separator;
    std::array<Rect, kSetupSwitchCount> boxes{}, labels{};
    int neededClientHeight = 10;
};

SetupLayout LayOutSetup(const SetupLayoutInput& in);

} // namespace ax
