/*
 * Moves the window with the cursor once a press is armed. Step runs each tick: it ends the drag on
 * release, lets a docked bar undock on the first motion, and past the 8-pixel threshold places the
 * window at its starting position plus the cursor's travel from the grab point. End clears the
 * flags, releases the drag key and, in the throwing mode, hands on the last tick's step as the
 * glide velocity.
 */
#include "desktop/drag.h"

#include <cstdlib>

namespace ax {

void WindowDrag::Arm(Point cursor) {
    s_.GrabPoint = cursor;
    if (!s_.DragArmed) s_.DragMoved = false;
    s_.DragArmed = true;
}

void WindowDrag::End(DragHost& host) {
    s_.DragMoved = false;
    s_.DragArmed = false;
    if (!s_.DragVar.empty()) host.SetVariable(s_.DragVar, "0");
    if (s_.DragKey) host.SendKey(false, s_.DragKey);
    if (movement_.MovementMode == kMoveThrowing) {
        movement_.ThrowVX = s_.LastDragDX;
        movement_.ThrowVY = s_.LastDragDY;
    }
    s_.LastDragDX = s_.LastDragDY = 0;
}

void WindowDrag::Step(DragHost& host) {
    const Point c = host.Cursor();
    if (!host.PrimaryButtonDown()) {
        End(host);
        return;
    }
    Point d{c.x - s_.GrabPoint.x, c.y - s_.GrabPoint.y};
    if ((d.x != 0 || d.y != 0) && UndockForDrag) {
        if (std::optional<Rect> floating = UndockForDrag()) {
            // The bar takes its floating size with the cursor just under the
            // middle of its top edge.
            host.SetBounds(*floating);
            s_.GrabPoint = {floating->left + floating->Width() / 2, floating->top + 5};
            d = {c.x - s_.GrabPoint.x, c.y - s_.GrabPoint.y};
        }
    }
    const Rect b = host.Bounds();
    if (s_.DragMoved) {
        // How far the window moves this tick: origin (100,100), travel 30 and left edge at 120
        // give 10, which End turns into the throw velocity.
        s_.LastDragDX = s_.DragOrigin.x + d.x - b.left;
        s_.LastDragDY = s_.DragOrigin.y + d.y - b.top;
    } else {
        if (std::abs(d.x) < kDragThreshold && std::abs(d.y) < kDragThreshold) return; // may still be a click
        s_.LastDragDX = s_.LastDragDY = 0;
        s_.DragOrigin = {b.left, b.top};
        // The tick that crosses the threshold keeps the window where it is; later ticks add the
        // full travel from the grab point.
        d = {0, 0};
    }
    const Point target{s_.DragOrigin.x + d.x, s_.DragOrigin.y + d.y};
    if (target.x != b.left || target.y != b.top) host.MoveWithNextFrame(target.x, target.y);
    if (!s_.DragVar.empty()) host.SetVariable(s_.DragVar, "1");
    if (s_.DragKey) host.SendKey(true, s_.DragKey);
    s_.DragMoved = true;
}

} // namespace ax
