#pragma once
// What the desktop behaviour asks the system and how it acts on the window,
// as an interface: the Win32 shell answers from the real desktop, tests and
// benchmarks from a desktop they describe.
#include <cstdint>
#include <string>
#include <vector>

#include "app/window_placement.h"

namespace ax {

struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

inline bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A top-level window as the desktop shows it.
struct DesktopWindow {
    uintptr_t id = 0;
    Rect rect;
    bool visible = true;
    bool popupMenu = false; // class "#32768": never stood on
};

class DesktopView {
public:
    virtual ~DesktopView() = default;
    virtual Rect WorkArea() = 0;
    // The span of all monitors.
    virtual Rect VirtualDesktop() = 0;
    virtual Point Cursor() = 0;
    // The top-level windows, topmost first, as they are at this tick.
    virtual const std::vector<DesktopWindow>& Windows() = 0;
};

// The character's window and the movie, as a movement step acts on them.
class CharacterWindow {
public:
    virtual ~CharacterWindow() = default;
    virtual Rect Bounds() = 0;
    virtual void MoveTo(int32_t left, int32_t top) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    // WM_KEYDOWN (down) or WM_KEYUP of a virtual key, to the movie.
    virtual void SendKey(bool down, int32_t key) = 0;
    // The runtime library's generator: 0 .. n-1.
    virtual int32_t Random(int32_t n) = 0;
    virtual void Reseed() = 0;
};

} // namespace ax
