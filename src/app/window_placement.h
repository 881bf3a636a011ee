#pragma once
// Where the main window goes and how large it is when it is first shown.
#include <cstdint>

#include "payload/settings_record.h"

namespace ax {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Saturating: rectangles from a movie's commands may span more than 32 bits.
    int32_t Width() const { return Extent(left, right); }
    int32_t Height() const { return Extent(top, bottom); }
    bool operator==(const Rect&) const = default;

private:
    static int32_t Extent(int32_t from, int32_t to) {
        const int64_t d = int64_t(to) - from;
        return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
    }
};

struct Size {
    int32_t cx = 0, cy = 0;
    bool operator==(const Size&) const = default;
};

// WindowWidth/WindowHeight, as per cent of the monitor with SizeInPercent.
Size ExplicitWindowSize(const ProjectSettings& settings, const Rect& monitor);

// Reduces the one dimension that is too large for the movie's aspect ratio.
Size FitToAspect(Size window, Size movie);

// One axis of the alignment: 0 offset from `low`, 1 at `low`, 2 centred,
// 3 at `high`, anything else `offset` as an absolute coordinate.
int32_t AlignedPosition(int32_t alignment, int32_t offset, int32_t low, int32_t high, int32_t extent);

// The edge a window docks to when first placed: the vertical alignment with
// its dock flag first, then the horizontal one.
enum class DockEdge { None, Top, Left, Bottom, Right };
DockEdge InitialDockEdge(const ProjectSettings& settings);

} // namespace ax
