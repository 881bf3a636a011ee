/*
 * Moves the character window once per tick in one of five modes. Tick skips this while a drag is
 * moving the window or movement is off. Every mode works out a step, and AnnounceAndMove sets the
 * step variables, presses the move key, moves the window and releases the key. The
 * on-top-of-windows mode is a small state machine in PerchPhase: 0 means just started, 1 means
 * falling or bouncing, 2 means walking along the top edge of a window. While falling,
 * FindLandingEdge looks down from the window's feet for the nearest visible top edge of another
 * window.
 */
#include "desktop/movement_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdlib>

#include "base/delphi_math.h"

namespace ax {
namespace {

// Zero counts as positive; the callers use this only on non-zero values.
int32_t Sign(int32_t v) { return v < 0 ? -1 : 1; }

// Window ids as the desktop knows them; 0 for none.
uintptr_t IdAt(const std::vector<DesktopWindow>& windows, std::optional<size_t> index) {
    return index ? windows[*index].id : 0;
}

// The window that answers a hit test at `p`: the topmost visible one,
// popup menus included.
std::optional<size_t> WindowFromPoint(const std::vector<DesktopWindow>& windows, const std::vector<size_t>& among,
                                      Point p) {
    // The list is topmost first, so the first hit is the window the hit test would return.
    for (size_t i : among)
        if (windows[i].visible && Contains(windows[i].rect, p)) return i;
    return std::nullopt;
}

} // namespace

MovementState InitialMovement(const ProjectSettings& settings) {
    MovementState s;
    s.MovementMode = settings.MovementMode();
    s.LandingBounce = settings.LandingBounce();
    s.BounceSpeed = settings.BounceSpeed();
    s.FollowSpeed = settings.FollowSpeed();
    // A bouncing window starts moving diagonally, down and to the right, at the bounce speed.
    if (s.MovementMode == kMoveBouncing) s.StepX = s.StepY = s.BounceSpeed;
    return s;
}

std::optional<size_t> TopLevelWindowAt(const std::vector<DesktopWindow>& windows, Point p, size_t from) {
    for (size_t i = from; i < windows.size(); ++i) {
        const DesktopWindow& w = windows[i];
        // The search starts at `from`, so windows higher in the z-order are ignored; popup menus
        // are never stood on.
        if (w.visible && !w.popupMenu && Contains(w.rect, p)) return i;
    }
    return std::nullopt;
}

bool IsOnTopEdge(const std::vector<DesktopWindow>& windows, size_t window, Point p, int32_t tolerance) {
    const std::optional<size_t> found = TopLevelWindowAt(windows, p, window);
    if (!found) return false;
    // For a window whose top is at 100, points at y 100 or 101 count as on the edge with tolerance
    // 1.
    const int64_t below = int64_t(p.y) - windows[*found].rect.top;
    return below >= 0 && below <= tolerance;
}

namespace {

// The landing rule read literally, at the rows where a window begins; used
// when a popup menu crosses the column, since a menu hides the change of
// window under the scan line.
std::optional<int32_t> LandingRowScanned(const std::vector<DesktopWindow>& windows, uintptr_t exclude, Point p,
                                         int64_t end) {
    std::vector<size_t> column;
    // The candidates are the starting row plus every top edge below it of a visible window that
    // crosses the column before `end`.
    std::vector<int32_t> candidates{p.y};
    for (size_t i = 0; i < windows.size(); ++i) {
        const Rect& r = windows[i].rect;
        if (!windows[i].visible || p.x < r.left || p.x >= r.right || r.bottom <= p.y || r.top >= end) continue;
        column.push_back(i);
        if (r.top > p.y) candidates.push_back(r.top);
    }
    std::sort(candidates.begin(), candidates.end());
    for (int32_t row : candidates) {
        const Point at{p.x, row};
        const std::optional<size_t> under = WindowFromPoint(windows, column, at);
        // A row where the hit test gives the same window as the row above shows no new edge.
        if (row != p.y && under == WindowFromPoint(windows, column, {p.x, row - 1})) continue;
        for (size_t i : column) {
            if (windows[i].popupMenu || !Contains(windows[i].rect, at)) continue;
            if (windows[i].id != exclude && windows[i].rect.top == row) return row;
            // Only the topmost non-menu window at the row decides; windows beneath it are hidden.
            break;
        }
    }
    return std::nullopt;
}

// Rows of the column covered by windows higher in the z-order: a few
// disjoint, sorted intervals.
class CoveredRows {
public:
    bool Holds(int64_t row) const {
        for (size_t i = 0; i < count_; ++i)
            if (row >= spans_[i].first && row < spans_[i].second) return true;
        return false;
    }
    bool HoldsAll(int64_t from, int64_t to) const {
        // Spans are merged, sorted and begin no higher than `from`, so only the first span can
        // cover the whole range.
        return count_ > 0 && spans_[0].first <= from && spans_[0].second >= to;
    }
    // False when there is no room left for one more interval.
    bool Add(int64_t from, int64_t to) {
        if (from >= to) return true;
        size_t i = 0;
        while (i < count_ && spans_[i].second < from) ++i;
        size_t j = i;
        while (j < count_ && spans_[j].first <= to) {
            from = std::min(from, spans_[j].first);
            to = std::max(to, spans_[j].second);
            ++j;
        }
        // Only a span that merges with nothing needs a new slot, so adding can fail only when all
        // 64 slots are in use.
        if (j == i && count_ == spans_.size()) return false;
        // spans_[i, j) become the one merged interval.
        const size_t merged = j - i;
        if (merged == 0) {
            // Shifts the later spans one slot right to make room at i.
            for (size_t k = count_; k > i; --k) spans_[k] = spans_[k - 1];
            ++count_;
        } else {
            // Moves the spans after the merged run left, so the merged span takes the single slot
            // i.
            for (size_t k = j; k < count_; ++k) spans_[k - merged + 1] = spans_[k];
            count_ -= merged - 1;
        }
        spans_[i] = {from, to};
        return true;
    }

private:
    std::array<std::pair<int64_t, int64_t>, 64> spans_; // the first count_ are in use
    size_t count_ = 0;
};

} // namespace

void FindLandingEdge(const std::vector<DesktopWindow>& windows, uintptr_t exclude, Point& p, int32_t rows) {
    // Going down the column, the window under the scan line changes only where
    // a window crossing the column begins or ends, and an edge shows where one
    // begins that no window higher in the z-order covers. One pass in z-order
    // finds the highest such edge.
    const int64_t first = p.y, end = int64_t(p.y) + std::max(rows, 0);
    // best equal to end means no edge was found; then the point ends up `rows` below where it
    // started.
    int64_t best = end;
    CoveredRows covered;
    bool literal = false;
    for (const DesktopWindow& w : windows) {
        const Rect& r = w.rect;
        // Windows that begin at or below best cannot give a higher edge and are skipped.
        if (!w.visible || p.x < r.left || p.x >= r.right || r.bottom <= first || r.top >= best) continue;
        if (w.popupMenu) {
            literal = true;
            break;
        }
        // Feet at 500: a higher window covering 400 to 700 gives no edge, a lower one whose top at
        // 600 is hidden also gives none, and a top at 750 becomes best.
        if (r.top >= first && w.id != exclude && !covered.Holds(r.top)) best = r.top;
        // Only rows above the best edge so far can still matter.
        if (!covered.Add(std::max<int64_t>(r.top, first), std::min<int64_t>(r.bottom, best))) {
            literal = true;
            break;
        }
        if (covered.HoldsAll(first, best)) break; // nothing lower in the z-order can show above it
    }
    // The fallback searches the whole range to `end`, not only the rows above best.
    if (literal) best = LandingRowScanned(windows, exclude, p, end).value_or(end);
    p.y = int32_t(std::clamp<int64_t>(best, INT32_MIN, INT32_MAX));
}

void MovementEngine::Tick(DesktopView& desktop, CharacterWindow& window, bool dragMoving) {
    if (dragMoving || s_.MovementOff) return;
    const Rect work = desktop.WorkArea();
    // About one tick in 18 reseeds the generator.
    if (window.Random(18) == 17) window.Reseed();
    switch (s_.MovementMode) {
    case kMoveRandom:
        Random(work, window);
        break;
    case kMoveOnTopOfWindows:
        OnTopOfWindows(desktop, window);
        break;
    case kMoveBouncing:
        Bouncing(work, window);
        break;
    case kMoveFollowCursor:
        FollowCursor(desktop, window);
        break;
    case kMoveThrowing:
        Throwing(work, window);
        break;
    default:
        break;
    }
}

void MovementEngine::AnnounceAndMove(CharacterWindow& window, int32_t dx, int32_t dy, int32_t left, int32_t top) {
    if (!s_.MoveVarX.empty()) window.SetVariable(s_.MoveVarX, std::to_string(dx));
    if (!s_.MoveVarY.empty()) window.SetVariable(s_.MoveVarY, std::to_string(dy));
    // The step variables are set before the key goes down, and the window moves between key-down
    // and key-up.
    if (s_.MoveKey) window.SendKey(true, s_.MoveKey);
    window.MoveTo(left, top);
    if (s_.MoveKey) window.SendKey(false, s_.MoveKey);
}

void MovementEngine::Random(const Rect& work, CharacterWindow& window) {
    if (window.Random(9) <= 2) return; // moves on two ticks out of three
    const Rect b = window.Bounds();
    // Each axis moves by -12 to 12 pixels.
    int64_t x = int64_t(b.left) + window.Random(25) - 12;
    int64_t y = int64_t(b.top) + window.Random(25) - 12;
    if (x < work.left) x = work.left;
    // The right clamp comes second, so a window wider than the work area ends up flush with the
    // right edge.
    if (x + b.Width() > work.right) x = work.right - b.Width();
    if (y < work.top) y = work.top;
    if (y + b.Height() > work.bottom) y = work.bottom - b.Height();
    AnnounceAndMove(window, int32_t(x - b.left), int32_t(y - b.top), int32_t(x), int32_t(y));
}

void MovementEngine::Bouncing(const Rect& work, CharacterWindow& window) {
    const Rect b = window.Bounds();
    // 64 bits: a step from the movie may be any 32-bit number.
    int64_t x = int64_t(b.left) + s_.StepX, y = int64_t(b.top) + s_.StepY;
    if (s_.StepX > 0 && x + b.Width() > work.right) {
        x = work.right - b.Width();
        s_.StepX = -s_.StepX;
    } else if (s_.StepX <= 0 && x < work.left) {
        x = work.left;
        // Negating INT32_MIN would overflow, so that step becomes INT32_MAX.
        s_.StepX = s_.StepX == INT32_MIN ? INT32_MAX : -s_.StepX;
    }
    if (s_.StepY > 0 && y + b.Height() > work.bottom) {
        y = work.bottom - b.Height();
        s_.StepY = -s_.StepY;
    } else if (s_.StepY <= 0 && y < work.top) {
        y = work.top;
        s_.StepY = s_.StepY == INT32_MIN ? INT32_MAX : -s_.StepY;
    }
    AnnounceAndMove(window, int32_t(x - b.left), int32_t(y - b.top), int32_t(x), int32_t(y));
}

void MovementEngine::FollowCursor(DesktopView& desktop, CharacterWindow& window) {
    // Speeds outside 0..10 have no meaning; beyond 10 the divisor would turn
    // zero or negative and send the window away from the cursor.
    const int32_t speed = std::clamp(s_.FollowSpeed, 0, 10);
    // Speed 0 gives a divisor of 32, speed 4 gives 24 and speed 10 gives 1.
    const int32_t d = 32 - int32_t(std::sqrt(double(speed * speed * speed)));
    const Rect b = window.Bounds();
    const Point c = desktop.Cursor();
    int32_t dx = c.x - (b.left + b.Width() / 2);
    int32_t dy = c.y - (b.top + b.Height() / 2);
    if (dx != 0) {
        // Far off the axis moves by its distance over d, with 100 and d 24 giving 4. Close by, it
        // moves 1 pixel, or half the time holds still while the other axis is far.
        if (std::abs(dx) >= d)
            dx /= d;
        else if (std::abs(dy) >= d && window.Random(2) == 0)
            dx = 0;
        else
            dx = Sign(dx);
    }
    if (dy != 0) {
        if (std::abs(dy) >= d)
            dy /= d;
        else if (std::abs(dx) >= d && window.Random(2) == 0)
            dy = 0;
        else
            dy = Sign(dy);
    }
    if (dx != 0 || dy != 0) AnnounceAndMove(window, dx, dy, b.left + dx, b.top + dy);
}

void MovementEngine::Throwing(const Rect& work, CharacterWindow& window) {
    const Rect b = window.Bounds();
    // Fractional velocities are rounded half to even, so a velocity of 0.5 gives no movement.
    int32_t x = b.left + int32_t(RoundHalfEven(s_.ThrowVX));
    int32_t y = b.top + int32_t(RoundHalfEven(s_.ThrowVY));
    if (s_.ThrowVX > 0 && x + b.Width() > work.right) {
        x = work.right - b.Width();
        s_.ThrowVX = -s_.ThrowVX;
    } else if (s_.ThrowVX < 0 && x < work.left) {
        x = work.left;
        s_.ThrowVX = -s_.ThrowVX;
    }
    if (s_.ThrowVY > 0 && y + b.Height() > work.bottom) {
        y = work.bottom - b.Height();
        s_.ThrowVY = -s_.ThrowVY;
    } else if (s_.ThrowVY < 0 && y < work.top) {
        y = work.top;
        s_.ThrowVY = -s_.ThrowVY;
    }
    if (x != b.left || y != b.top) AnnounceAndMove(window, x - b.left, y - b.top, x, y);
    for (double* v : {&s_.ThrowVX, &s_.ThrowVY}) {
        *v *= 0.97;
        if (std::abs(*v) < 1e-6) *v = 0;
    }
}

void MovementEngine::OnTopOfWindows(DesktopView& desktop, CharacterWindow& window) {
    const std::vector<DesktopWindow>& windows = desktop.Windows();
    const Rect b = window.Bounds();
    // The feet are the middle of the bottom edge.
    const Point f{b.left + b.Width() / 2, b.top + b.Height()};
    const uintptr_t under = IdAt(windows, TopLevelWindowAt(windows, f));

    if (s_.PerchPhase == 2) {
        const std::optional<size_t> e = TopLevelWindowAt(windows, f);
        // Walking goes on only while the feet stay within 1 pixel of the top of the same window,
        // and that window is still the first one found under them.
        if (e && windows[*e].id == s_.PerchWindow && IsOnTopEdge(windows, *e, f, 1)) {
            AnnounceAndMove(window, s_.StepX, 0, b.left + s_.StepX, b.top);
        } else {
            // Stepped off the edge, or the window underneath moved or was covered.
            s_.PeakFallSpeed = 0;
            s_.PerchPhase = 1;
            s_.StepY = 1;
            s_.PerchWindow = under;
        }
        return;
    }

    const Rect desk = desktop.VirtualDesktop();
    Point g = f;
    FindLandingEdge(windows, under, g, desk.Height());
    const int64_t distance = int64_t(g.y) - f.y;
    // The fall speeds up by 1 each tick but never passes the edge: with distance 3 and StepY 5,
    // StepY becomes 3 and the window lands exactly. While the window rises, StepY is negative and
    // grows by 1 each tick.
    if (distance > s_.StepY)
        ++s_.StepY;
    else
        s_.StepY = int32_t(std::max<int64_t>(distance, INT32_MIN));
    if (s_.PerchPhase == 0) {
        s_.BounceFactor = s_.LandingBounce;
        s_.PeakFallSpeed = 0;
        s_.PerchPhase = 1;
        s_.PerchWindow = under;
    }
    s_.PeakFallSpeed = std::max(s_.PeakFallSpeed, s_.StepY);

    int32_t x = b.left;
    const int64_t fallen = int64_t(b.top) + s_.StepY;
    // Leaves room to add the height to y below without overflow.
    int32_t y = int32_t(std::clamp<int64_t>(fallen, INT32_MIN / 2, INT32_MAX / 2));
    if (fallen > desk.bottom) {
        // Fell out of the desktop: back in above it, somewhere along the top.
        s_.PerchPhase = 0;
        s_.StepY = 1;
        y = desk.top - b.Height();
        // The new x is chosen so the window fits across the desktop.
        x = desk.left + window.Random(std::max(desk.Width() - b.Width(), 0));
    }
    AnnounceAndMove(window, x - b.left, y - b.top, x, y);

    const Point feet{f.x, y + b.Height()};
    const std::optional<size_t> landing = TopLevelWindowAt(windows, feet);
    // A landing needs a window other than the perched one, feet within 1 pixel of its top, feet
    // below row 10, and no upward motion.
    if (landing && windows[*landing].id != s_.PerchWindow && IsOnTopEdge(windows, *landing, feet, 1) && feet.y > 10 &&
        s_.StepY >= 0) {
        if (s_.BounceFactor >= 1 && s_.StepY >= 1) {
            // With factor 5 and a peak of 20, back is 10 and StepY becomes -11.
            const int64_t back =
                std::clamp<int64_t>(int64_t(s_.BounceFactor) * s_.PeakFallSpeed / 10, 0, INT32_MAX - 1);
            s_.StepY = -int32_t(back) - 1;
            s_.PeakFallSpeed = 0;
        } else {
            s_.BounceFactor = s_.LandingBounce;
            s_.PeakFallSpeed = 0;
            s_.PerchPhase = 2;
            // Walking starts in a random direction, 1 pixel per tick either way.
            s_.StepX = window.Random(2) * 2 - 1;
            s_.PerchWindow = windows[*landing].id;
        }
    }
}

} // namespace ax
