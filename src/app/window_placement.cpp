#include "app/window_placement.h"

namespace ax {

Size ExplicitWindowSize(const ProjectSettings& s, const Rect& monitor) {
    if (s.SizeInPercent() == 0) return {s.WindowWidth(), s.WindowHeight()};
    return {int32_t(int64_t(monitor.Width()) * s.WindowWidth() / 100),
            int32_t(int64_t(monitor.Height()) * s.WindowHeight() / 100)};
}

Size FitToAspect(Size window, Size movie) {
    if (movie.cx <= 0 || movie.cy <= 0 || window.cx <= 0 || window.cy <= 0) return window;
    // Compare window.cx / window.cy with movie.cx / movie.cy without division.
    int64_t wide = int64_t(window.cx) * movie.cy, tall = int64_t(window.cy) * movie.cx;
    if (wide > tall)
        window.cx = int32_t(int64_t(window.cy) * movie.cx / movie.cy);
    else if (tall > wide)
        window.cy = int32_t(int64_t(window.cx) * movie.cy / movie.cx);
    return window;
}

int32_t AlignedPosition(int32_t alignment, int32_t offset, int32_t low, int32_t high, int32_t extent) {
    switch (alignment) {
    case 0:
        return offset + low;
    case 1:
        return low;
    case 2:
        return (low + high - extent) / 2;
    case 3:
        return high - extent;
    default:
        return offset;
    }
}

DockEdge InitialDockEdge(const ProjectSettings& s) {
    if (s.VerticalAlignment() == 1 && s.DockTop() == 1) return DockEdge::Top;
    if (s.VerticalAlignment() == 3 && s.DockBottom() == 1) return DockEdge::Bottom;
    if (s.HorizontalAlignment() == 1 && s.DockLeft() == 1) return DockEdge::Left;
    if (s.HorizontalAlignment() == 3 && s.DockRight() == 1) return DockEdge::Right;
    return DockEdge::None;
}

} // namespace ax
