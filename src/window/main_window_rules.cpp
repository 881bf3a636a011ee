/*
 * Pure functions that the main window procedure calls to decide its answers without touching a
 * window. Sizing is the largest part: ConstrainSizing either snaps a docked bar back to its
 * thickness, only clamps the dragged sides, or hands a Sizer to Derive, which runs two aspect
 * steps. Each aspect step recomputes one edge from the other dimension and then clamps it. The
 * rest are small table or arithmetic rules for layout, key rewriting, timer period and shortcuts.
 */
#include "window/main_window_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/delphi_math.h"

namespace ax {

int32_t RegisteredMessageAnswer(uintptr_t wParam, intptr_t lParam, const Rect& area) {
    if (wParam == 0) return kIdentificationCode;
    if (wParam != 1) return -1;
    // lParam 0 to 3 picks left, right, top and bottom of the area in that order; any other lParam
    // answers -1.
    switch (lParam) {
    case 0:
        return area.left;
    case 1:
        return area.right;
    case 2:
        return area.top;
    case 3:
        return area.bottom;
    default:
        return -1;
    }
}

namespace {

// One window edge being dragged, with the clamps and aspect steps that move it.
class Sizer {
public:
    explicit Sizer(const SizingInput& in) : in_(in), r_(in.proposed) {}
    Rect Result() const { return r_; }

    // The maximum is checked first, so one call applies at most one adjustment; the true result
    // tells Derive that a clamp moved an edge. Example: right 500 and left 460 give width 40 < 70,
    // so left becomes 430.
    bool ClampLeft() {
        if (r_.left + in_.maxWindow.cx < r_.right) return Set(r_.left, r_.right - in_.maxWindow.cx);
        if (r_.right < r_.left + kMinWindowWidth) return Set(r_.left, r_.right - kMinWindowWidth);
        return false;
    }
    bool ClampRight() {
        if (r_.left + in_.maxWindow.cx < r_.right) return Set(r_.right, r_.left + in_.maxWindow.cx);
        if (r_.right < r_.left + kMinWindowWidth) return Set(r_.right, r_.left + kMinWindowWidth);
        return false;
    }
    bool ClampTop() {
        if (r_.top + in_.maxWindow.cy < r_.bottom) return Set(r_.top, r_.bottom - in_.maxWindow.cy);
        if (r_.bottom < r_.top + kMinWindowHeight) return Set(r_.top, r_.bottom - kMinWindowHeight);
        return false;
    }
    bool ClampBottom() {
        if (r_.top + in_.maxWindow.cy < r_.bottom) return Set(r_.bottom, r_.top + in_.maxWindow.cy);
        if (r_.bottom < r_.top + kMinWindowHeight) return Set(r_.bottom, r_.top + kMinWindowHeight);
        return false;
    }
    // The width is derived from the current client height. Example: movie 400 by 300, window
    // height 316 with frameExtra 8 by 16: the client height is 300, giving width 400, and left =
    // right - 408.
    bool AspectLeft() {
        r_.left = r_.right - AspectWidth() - in_.frameExtra.cx;
        return ClampLeft();
    }
    bool AspectRight() {
        r_.right = r_.left + AspectWidth() + in_.frameExtra.cx;
        return ClampRight();
    }
    bool AspectTop() {
        r_.top = r_.bottom - AspectHeight() - in_.frameExtra.cy;
        return ClampTop();
    }
    bool AspectBottom() {
        r_.bottom = r_.top + AspectHeight() + in_.frameExtra.cy;
        return ClampBottom();
    }

private:
    // Assigns the side and returns true, so a clamp branch can report the change in one
    // expression.
    static bool Set(int32_t& side, int32_t value) {
        side = value;
        return true;
    }
    // The movie's ratio is applied to the client size, frame excluded; ConstrainSizing reaches
    // these only with both movie dimensions positive.
    int32_t AspectWidth() const { return MulDiv(in_.movie.cx, r_.bottom - r_.top - in_.frameExtra.cy, in_.movie.cy); }
    int32_t AspectHeight() const { return MulDiv(in_.movie.cy, r_.right - r_.left - in_.frameExtra.cx, in_.movie.cx); }

    const SizingInput& in_;
    Rect r_;
};

using Step = bool (Sizer::*)();

// The first step derives one dimension, the second the other; a clamp in the
// second feeds back into the first.
void Derive(Sizer& s, Step first, Step second) {
    (s.*first)();
    // Only one round of feedback: if the second step clamps, the first is recomputed from the
    // clamped size and its own clamp result is ignored.
    if ((s.*second)()) (s.*first)();
}

} // namespace

Rect ConstrainSizing(const SizingInput& in) {
    Rect r = in.proposed;
    const int e = in.edge;
    if (in.docked) {
        // Edge numbers follow WMSZ: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7
        // bottom-left, 8 bottom-right. Only the dragged sides snap back to the dock size, and no
        // min or max clamp applies.
        if (e == 1 || e == 4 || e == 7) r.left = r.right - in.dock.cx;
        if (e == 2 || e == 5 || e == 8) r.right = r.left + in.dock.cx;
        if (e == 6 || e == 7 || e == 8) r.bottom = r.top + in.dock.cy;
        if (e == 3 || e == 4 || e == 5) r.top = r.bottom - in.dock.cy;
        return r;
    }
    Sizer s(in);
    // Without an aspect to keep, or with a movie size that is not positive, each dragged side is
    // only clamped.
    if (!in.keepAspect || in.movie.cx <= 0 || in.movie.cy <= 0) {
        if (e == 3 || e == 4 || e == 5) s.ClampTop();
        if (e == 6 || e == 7 || e == 8) s.ClampBottom();
        if (e == 1 || e == 4 || e == 7) s.ClampLeft();
        if (e == 2 || e == 5 || e == 8) s.ClampRight();
        return s.Result();
    }
    const Rect& c = in.current;
    // For a corner drag, the cursor's distance to the current sides decides which dimension leads.
    // Example: case 4, 3 pixels from the left and 10 from the top: fromLeft < fromTop, so the
    // height follows the width first.
    const int32_t fromLeft = std::abs(in.cursorX - c.left), fromRight = std::abs(in.cursorX - c.right);
    const int32_t fromTop = std::abs(c.top - in.cursorY), fromBottom = std::abs(c.bottom - in.cursorY);
    switch (e) {
    // A side drag keeps the dragged width: the bottom edge moves to match it, then the dragged
    // side is re-derived.
    case 1:
    case 2:
        Derive(s, &Sizer::AspectBottom, e == 1 ? &Sizer::AspectLeft : &Sizer::AspectRight);
        break;
    // A top or bottom drag keeps the height and moves the right edge.
    case 3:
    case 6:
        Derive(s, &Sizer::AspectRight, e == 3 ? &Sizer::AspectTop : &Sizer::AspectBottom);
        break;
    case 4:
        fromLeft < fromTop ? Derive(s, &Sizer::AspectTop, &Sizer::AspectLeft)
                           : Derive(s, &Sizer::AspectLeft, &Sizer::AspectTop);
        break;
    case 5:
        fromRight < fromTop ? Derive(s, &Sizer::AspectTop, &Sizer::AspectRight)
                            : Derive(s, &Sizer::AspectRight, &Sizer::AspectTop);
        break;
    case 7:
        fromLeft < fromBottom ? Derive(s, &Sizer::AspectBottom, &Sizer::AspectLeft)
                              : Derive(s, &Sizer::AspectLeft, &Sizer::AspectBottom);
        break;
    case 8:
        fromRight < fromBottom ? Derive(s, &Sizer::AspectBottom, &Sizer::AspectRight)
                               : Derive(s, &Sizer::AspectRight, &Sizer::AspectBottom);
        break;
    // Any other edge value leaves the proposed rectangle as it is.
    default:
        break;
    }
    return s.Result();
}

// The area is compared with the movie by width-to-height ratio. Example: area 800 by 500 and movie
// 400 by 300 give 1.6 > 1.333, so the width becomes 500 * 1.333 = 666.67, rounded to 667, and the
// height stays 500.
Size MovieLayoutSize(int32_t width, int32_t height, bool keepAspect, Size movie) {
    if (!keepAspect || height == 0 || movie.cx <= 0 || movie.cy <= 0) return {width, height};
    double c = double(width) / height, d = double(movie.cx) / movie.cy;
    // Ratios within 1e-5 count as equal, so the area size is kept without rounding.
    if (std::abs(c - d) <= 1e-5) return {width, height};
    if (c > d) return {int32_t(RoundHalfEven(height * d)), height};
    return {width, int32_t(RoundHalfEven(width / d))};
}

// Integer halving truncates: area start 100, extent 800 and control 667 give 100 + 66 = 166. A
// control larger than the area starts at areaStart and overflows on the far side.
int32_t CentredStart(int32_t areaStart, int32_t areaExtent, int32_t extent) {
    int32_t start = areaStart + (areaExtent - extent) / 2;
    return start < areaStart ? areaStart : start;
}

KeyMessage RewriteSystemKey(uint32_t message, intptr_t lParam, bool altDown) {
    constexpr uint32_t kSysKeyDown = 0x104, kSysDeadChar = 0x107;
    constexpr intptr_t kExtendedBit25 = intptr_t(1) << 25, kContextBit29 = intptr_t(1) << 29;
    // Only 0x104 to 0x107 (WM_SYSKEYDOWN to WM_SYSDEADCHAR) are touched, and messages with bit 25
    // set are returned unchanged.
    if (message < kSysKeyDown || message > kSysDeadChar || (lParam & kExtendedBit25)) return {message, lParam};
    if (altDown) return {message, lParam | kContextBit29};
    // Subtracting 4 maps each system message to WM_KEYDOWN, WM_KEYUP, WM_CHAR or WM_DEADCHAR, and
    // clearing bit 29 drops the Alt context.
    return {message - 4, lParam & ~kContextBit29};
}

uint32_t AtlTimerPeriodMs(float frameRate) {
    // A movie that stores a rate of 0 would never advance; one frame a second is the gentlest reading.
    if (!(frameRate > 0)) return 1000;
    // The period is truncated: 24 frames a second give 41.67, so 41 ms. NaN and negative rates
    // fail the test above and give 1000.
    return uint32_t(1000.0f / frameRate);
}

std::optional<int32_t> ShortcutCommand(uint32_t virtualKey) {
    switch (virtualKey) {
    case 0x0D:
        return 20039; // play or stop
    case 0x25:
        return 20041; // back
    case 0x27:
        return 20040; // forward
    case 'A':
        return 20034; // show all
    case 'F':
        return 20048; // full screen
    case 'H':
        return 20037; // high quality
    case 'Q':
        return 20007; // close
    case 'R':
        return 20025; // rewind
    default:
        return std::nullopt;
    }
}

bool ShortcutAllowed(const ProjectSettings& settings, int32_t command) {
    // At most the first 50 listed commands are searched, and a negative count searches none.
    const int32_t count = std::clamp(settings.ShortcutCommandCount(), 0, 50);
    for (int32_t i = 0; i < count; ++i)
        if (settings.ShortcutCommands(size_t(i)) == command) return true;
    return false;
}

std::optional<uint32_t> EditCommandForChar(uintptr_t character) {
    switch (character) {
    case 22:
        return 0xE125; // paste
    case 24:
        return 0xE123; // cut
    case 3:
        return 0xE122; // copy
    case 1:
        return 0xE12A; // select all
    default:
        return std::nullopt;
    }
}

} // namespace ax
