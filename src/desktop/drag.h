#pragma once
// Dragging the window with the mouse: armed by a press on the window, moving
// once the cursor is 8 pixels away, ended by the release. In the throwing
// mode the last tick's displacement becomes the glide velocity.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/desktop_view.h"
#include "desktop/movement_engine.h"

namespace ax {

inline constexpr int32_t kDragThreshold = 8;

struct DragState {
    bool DragArmed = false;
    bool DragMoved = false; // past the threshold: the window follows the cursor
    Point GrabPoint;        // cursor when armed
    Point DragOrigin;       // window position when it started moving
    int32_t LastDragDX = 0, LastDragDY = 0;
    std::string DragVar;
    int32_t DragKey = 0;
};

class DragHost {
public:
    virtual ~DragHost() = default;
    virtual Point Cursor() = 0;
    // The primary button (the right one when the buttons are swapped).
    virtual bool PrimaryButtonDown() = 0;
    virtual Rect Bounds() = 0;
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual void MoveWithNextFrame(int32_t left, int32_t top) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual void SendKey(bool down, int32_t key) = 0;
};

class WindowDrag {
public:
    WindowDrag(DragState& state, MovementState& movement) : s_(state), movement_(movement) {}

    // The press was accepted: `cursor` is where it grabbed the window.
    void Arm(Point cursor);
    void End(DragHost& host);
    // One 40 ms tick while armed.
    void Step(DragHost& host);

    // A docked bar taking its floating size at the first move of a drag: the
    // rectangle it takes, or nothing when it is not docked or already undocked.
    std::function<std::optional<Rect>()> UndockForDrag;

private:
    DragState& s_;
    MovementState& movement_;
};

} // namespace ax
