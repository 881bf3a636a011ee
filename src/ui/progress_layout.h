#pragma once
// The arithmetic of the progress window shown while payload files are
// written at start-up: its width from the message, the cover that grows over
// the red message as a large file is written, and its place on the monitor.
#include <cstdint>

#include "app/window_placement.h"

namespace ax {

// A file up to this size covers the message at once.
inline constexpr int32_t kLargeFileBytes = 500000;
// Below this size of the program file the window is held up about a second.
inline constexpr int64_t kBriefSessionBytes = 20000000;

struct ProgressTextLayout {
    int32_t fullWidth;   // of the message, the bar and the cover
    int32_t clientWidth; // of the window
};
ProgressTextLayout LayOutProgressText(int32_t labelLeft, int32_t labelWidth, int32_t barWidth);

// The cover's width for a file's progress in per cent: the nearest integer to percent * fullWidth / 100.
int32_t FileProgressCover(int32_t percent, int32_t fullWidth);
// What a file's progress shows: small files count as done at once.
int32_t ShownFileProgress(int32_t percent, int32_t currentFileSize);

// The top-left corner that centres a window of the given size on the monitor.
struct Origin {
    int32_t left, top;
};
Origin CentredOnMonitor(const Rect& monitor, int32_t width, int32_t height);

// A negative size means the program file's size could not be read.
bool HoldProgressBriefly(int64_t programFileSize);

} // namespace ax
