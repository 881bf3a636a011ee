/*
 * Runs the docking state machine kept in s_. Drag events propose an edge into PendingEdge,
 * CommitDockEdge settles it, and SetDockEdge applies it to the window and, unless OverlayDocking
 * is on, to the shell's bar registration. DockBusy stops SetDockEdge and RefreshBar from running
 * inside one another. UndockedThisDrag lets a docked bar jump to its floating size only once until
 * ResetDockDrag or a commit clears it.
 */
#include "desktop/desktop_bar.h"

namespace ax {
namespace {

// The four sides are the edges numbered up to kEdgeBottom.
bool IsSide(uint8_t edge) { return edge <= kEdgeBottom; }

} // namespace

void DesktopBar::InitDocking(AppBarShell& shell) {
    s_.DockEdge = kEdgeFloating;
    // Bit 1 is left, 2 top, 4 right and 8 bottom, with 16 always set: left and bottom enabled give
    // 16 | 1 | 8 = 25.
    s_.DockAllowed = 16 | (settings_.DockLeft() == 1 ? 1 : 0) | (settings_.DockTop() == 1 ? 2 : 0) |
                     (settings_.DockRight() == 1 ? 4 : 0) | (settings_.DockBottom() == 1 ? 8 : 0);
    s_.DockWidth = s_.DockHeight = settings_.DockThickness();
    s_.PendingEdge = kEdgeNone;
    if (!OverlayDocking()) shell.New();
}

void DesktopBar::RefreshBar(AppBarShell& shell) {
    if (s_.DockBusy || OverlayDocking()) return;
    const Rect r = shell.QueryPos(CurrentEdge(), shell.WindowBounds());
    shell.SetPos(CurrentEdge(), r);
}

Rect DesktopBar::DockedRect(AppBarShell& shell, uint8_t edge, Rect r) {
    // For a side, the rectangle starts from the dock bounds, is stretched to the screen on the
    // pending side, is adjusted by the shell and is cut to the bar's thickness. Docked left at x 0
    // with DockWidth 80, it ends with right at 80.
    if (!IsSide(edge)) return r;
    r = DockBounds(shell);
    // The bar's own reservation has already shrunk the work area on its side.
    const Rect screen = shell.Screen();
    if (s_.PendingEdge == kEdgeLeft) r.left = screen.left;
    if (s_.PendingEdge == kEdgeTop) r.top = screen.top;
    if (s_.PendingEdge == kEdgeRight) r.right = screen.right;
    if (s_.PendingEdge == kEdgeBottom) r.bottom = screen.bottom;
    if (!OverlayDocking()) r = shell.QueryPos(edge, r);
    if (edge == kEdgeLeft) r.right = r.left + s_.DockWidth;
    if (edge == kEdgeTop) r.bottom = r.top + s_.DockHeight;
    if (edge == kEdgeRight) r.left = r.right - s_.DockWidth;
    if (edge == kEdgeBottom) r.top = r.bottom - s_.DockHeight;
    return r;
}

void DesktopBar::SetDockEdge(AppBarShell& shell, uint8_t edge, bool destroying) {
    // The Clear guard resets DockBusy on every way out, so a nested call made during the shell
    // messages or the key sent below returns at once.
    if (s_.DockBusy) return;
    s_.DockBusy = true;
    struct Clear {
        bool& busy;
        ~Clear() { busy = false; }
    } clear{s_.DockBusy};
    s_.DockEdge = edge;
    // changed compares against PendingEdge because DockEdge has just been overwritten. The key
    // goes down before the shell is told and comes up after.
    const bool changed = edge != s_.PendingEdge && !destroying;
    if (changed) {
        if (s_.DockKey) shell.SendKey(true, s_.DockKey);
        if (!s_.DockVar.empty()) shell.SetVariable(s_.DockVar, std::to_string(edge));
    }
    const bool tell = !OverlayDocking();
    if (edge == kEdgeNone) {
        if (tell) shell.Remove();
    } else if (edge == kEdgeFloating) {
        // A floating bar reserves nothing: the shell forgets the strip it
        // held (a position at the floating pseudo-edge alone can leave it
        // reserved) and knows the bar anew.
        if (tell) {
            shell.Remove();
            shell.New();
            shell.SetPos(kEdgeFloating, s_.FloatRect);
        }
    } else if (IsSide(edge)) {
        // The bar is first registered floating at its current bounds. Then the docked rectangle is
        // computed and reserved, and the window takes whatever the shell granted.
        Rect r = shell.WindowBounds();
        if (tell) shell.SetPos(kEdgeFloating, r);
        r = DockedRect(shell, CurrentEdge(), r);
        if (tell) r = shell.SetPos(edge, r);
        shell.SetWindowBounds(r);
    }
    if (tell) shell.Activate();
    if (changed && s_.DockKey) shell.SendKey(false, s_.DockKey);
    s_.PendingEdge = edge;
}

uint8_t DesktopBar::ProposeDockEdge(AppBarShell& shell, uint8_t allowed) {
    const Rect b = DockBounds(shell);
    const Rect w = shell.WindowBounds();
    const bool inside = w.top >= b.top + kSnapDistance && w.left >= b.left + kSnapDistance &&
                        w.bottom <= b.bottom - kSnapDistance && w.right <= b.right - kSnapDistance;
    // When the window is fully inside the snap margin, or no side is allowed, the bar floats.
    if (inside || (allowed & 15) == 0) return kEdgeFloating;
    uint8_t result = kEdgeFloating;
    int64_t limit = kSnapDistance;
    const int64_t top = int64_t(w.top) - b.top, bottom = int64_t(b.bottom) - w.bottom;
    const int64_t left = int64_t(w.left) - b.left, right = int64_t(b.right) - w.right;
    // Sides are tried top, bottom, left, right, and each takes over only with a strictly smaller
    // gap; a negative gap, with the window past the edge, beats any positive one. Equal top and
    // left gaps under kSnapDistance pick left while docked left and top otherwise.
    if ((allowed & 2) && top < limit) {
        result = kEdgeTop;
        limit = top;
    }
    if ((allowed & 8) && bottom < limit) {
        result = kEdgeBottom;
        limit = bottom;
    }
    // On an exact tie a side keeps the edge the bar is docked at.
    if ((allowed & 1) && (left < limit || (left == limit && s_.DockEdge == kEdgeLeft))) {
        result = kEdgeLeft;
        limit = left;
    }
    if ((allowed & 4) && (right < limit || (right == limit && s_.DockEdge == kEdgeRight))) result = kEdgeRight;
    return result;
}

void DesktopBar::ResetDockDrag() {
    s_.UndockedThisDrag = false;
    s_.PendingEdge = CurrentEdge();
}

void DesktopBar::CommitDockEdge(AppBarShell& shell) {
    s_.UndockedThisDrag = false;
    const uint8_t proposed = s_.PendingEdge;
    s_.PendingEdge = kEdgeNone;
    const Rect r = shell.WindowBounds();
    // Only staying on the same side restores PendingEdge, so SetDockEdge sees no change and sends
    // no key or variable.
    if (proposed == s_.DockEdge && IsSide(s_.DockEdge)) s_.PendingEdge = proposed;
    if (proposed == kEdgeFloating) {
        if (s_.DockEdge == kEdgeFloating) {
            s_.FloatRect = r;
        } else {
            // Leaving an edge: float where the window is, at its floating size
            // unless it is no bar-shaped strip.
            const Rect bounds = DockBounds(shell);
            // A window at least as wide or as tall as the dock bounds counts as a strip. Docked
            // top across 1920 pixels, it floats at FloatRect's size, say 300 by 200, from its own
            // top-left corner.
            const bool strip = r.Width() >= bounds.Width() || r.Height() >= bounds.Height();
            const Rect size = strip ? s_.FloatRect : r;
            s_.FloatRect = {r.left, r.top, r.left + size.Width(), r.top + size.Height()};
        }
    }
    SetDockEdge(shell, proposed);
}

Rect DesktopBar::FloatingUnder(Point cursor) const {
    const int32_t w = s_.FloatRect.Width(), h = s_.FloatRect.Height();
    // Centres the floating size under the cursor with its top 5 pixels above it: a 300 by 200 rect
    // with the cursor at (1000, 10) gives (850, 5, 1150, 205).
    const int32_t left = cursor.x - w / 2, top = cursor.y - 5;
    return {left, top, left + w, top + h};
}

void DesktopBar::OnWindowPosChanged(AppBarShell& shell, Point cursor, bool dragArmed) {
    if (!s_.DockActive) return;
    const uint8_t proposed = ProposeDockEdge(shell, s_.DockAllowed);
    // A docked bar that is being dragged jumps to its floating size under the cursor once per
    // drag.
    if (s_.DockEdge != kEdgeFloating && dragArmed && !s_.UndockedThisDrag) {
        s_.UndockedThisDrag = true;
        shell.SetWindowBounds(FloatingUnder(cursor));
    }
    s_.PendingEdge = proposed;
    if (dragArmed && !OverlayDocking()) shell.WindowPosChanged();
}

void DesktopBar::OnMoving(AppBarShell&, Rect& moving, Point cursor, bool dragArmed) {
    // Acts only when no drag is armed, rewriting the moving rectangle instead of setting the
    // bounds.
    if (dragArmed || s_.DockEdge == kEdgeFloating || !s_.DockActive || s_.UndockedThisDrag) return;
    s_.UndockedThisDrag = true;
    moving = FloatingUnder(cursor);
}

std::optional<Rect> DesktopBar::UndockForDrag() {
    // Returns the stored floating rectangle itself, not one placed under the cursor.
    if (s_.DockEdge == kEdgeFloating || !s_.DockActive || s_.UndockedThisDrag) return std::nullopt;
    s_.UndockedThisDrag = true;
    return s_.FloatRect;
}

} // namespace ax
