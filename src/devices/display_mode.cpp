/*
 * Turns the project's full-screen setting into a requested mode, then searches a short fixed list
 * of variations of it until the display accepts one.
 */
#include "devices/display_mode.h"

namespace ax {
namespace {

struct Size {
    int32_t width, height;
};
// Selectors 1 to 7 index this table counting from 1; every larger selector other than the custom
// one takes kLargestMode.
constexpr Size kModeSizes[] = {{320, 200}, {320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
constexpr Size kLargestMode = {1600, 1200};

// The depth tried when the display refuses one; nothing when none is.
std::optional<int32_t> AlternateDepth(int32_t depth) {
    switch (depth) {
    case 24:
        return 32;
    case 32:
        return 24;
    case 16:
        return 15;
    case 15:
        return 16;
    default:
        // Depths 17 to 23 are offered again unchanged, so the second try repeats the first.
        if (depth >= 17 && depth <= 23) return depth;
        return std::nullopt;
    }
}

// The neighbouring size of the second attempt, chosen by the width.
Size FallbackSize(Size size) {
    switch (size.width) {
    case 320:
        if (size.height == 240) return {320, 200};
        if (size.height == 200) return {320, 240};
        return size;
    case 512:
    case 800:
        return {640, 480};
    case 640:
        return {512, 384};
    default:
        return size;
    }
}

} // namespace

std::optional<DisplayModeChoice> ChooseDisplayMode(int32_t fullScreenDisplayMode, const DisplayMode& custom) {
    const int32_t selector = fullScreenDisplayMode & 0x7FFFFFFF;
    if (selector == 0) return std::nullopt;
    DisplayModeChoice choice;
    // Only a clear sign bit allows the size fallback, so -1 picks the custom mode with no
    // fallback.
    choice.sizeFallback = fullScreenDisplayMode > 0;
    if (selector == kCustomDisplayMode) {
        choice.mode = custom;
        return choice;
    }
    const Size size = selector <= 7 ? kModeSizes[selector - 1] : kLargestMode;
    // With the sign bit set, e.g. 0x80000004, selector 4 gives 640x480 at 16 bits; otherwise depth
    // 0 defers to the desktop.
    choice.mode = {size.width, size.height, fullScreenDisplayMode < 0 ? 16 : 0};
    return choice;
}

bool TryDisplayMode(DisplayModeSetter& display, DisplayMode& mode, bool sizeFallback, int32_t desktopDepth) {
    const int32_t depth = mode.depth == 0 ? desktopDepth : mode.depth;
    Size size{mode.width, mode.height};
    // Each size tries its depth, then the alternate: 800x600 at 24 bits with fallback tries
    // 800x600x24, 800x600x32, 640x480x24 and then 640x480x32.
    for (int attempt = 0; attempt < (sizeFallback ? 2 : 1); ++attempt) {
        if (attempt > 0) size = FallbackSize(size);
        const std::optional<int32_t> alternate = AlternateDepth(depth);
        for (std::optional<int32_t> d : {std::optional<int32_t>(depth), alternate}) {
            if (d && display.SetDisplayMode(size.width, size.height, *d)) {
                mode = {size.width, size.height, *d};
                return true;
            }
        }
    }
    return false;
}

} // namespace ax
