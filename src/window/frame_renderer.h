#pragma once
// Renders each frame of the movie into a 32-bit frame buffer and publishes
// it: through UpdateLayeredWindow with per-pixel alpha, or as a window region
// built from the painted pixels plus a copy of the frame.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/window_placement.h"
#include "base/unique_handle.h"
#include "flashhost/flash_control.h"
#include "window/alpha_scan.h"
#include "window/shape_cache.h"

namespace ax {

// Asks the main window to carry out the pending move (sent by the colour-key
// frame, posted by a move request in the framed mode).
inline constexpr UINT kCarryOutMove = WM_USER + 124;

// The pending window move that takes effect with the next frame.
struct PendingMoveState {
    bool PendingMove = false;
    int32_t PendingLeft = 0;
    int32_t PendingTop = 0;
};

class FrameRenderer {
public:
    FrameRenderer(HWND window, TShockwaveFlash& flash, PendingMoveState& move);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    bool NewPlayerRendering = false;
    COLORREF KeyColor = 0;
    bool ColorKeyFrameActive = false;

    // Makes the buffer anew at the control's current size.
    void CreateFrameBuffer();
    // Draws the current frame into `dc`: stretched to the rectangle, or at
    // the control's size centred in it with the rest filled black.
    void RenderMovie(HDC dc, const Rect& area, bool center);
    void LayeredFrameUpdate(const Rect& movieArea);
    void ColorKeyFrameUpdate(const Rect& movieArea);
    // Marks a move to take effect with the next frame and asks for that frame
    // (a framed window, which has no frame updates, carries it out by message).
    void RequestMove(bool value, bool framed);
    // Moves the window to the pending position at its size and records where it is now.
    void CarryOutPendingMove();

    const Rect& LastFrameRect() const { return lastFrameRect_; }
    // Hands the last frame's picture (the buffer's part the size of the last
    // painted rectangle) to `use`, when there is one.
    void WithLastFrame(const std::function<void(HDC dc, const RECT& part)>& use) const;
    PendingMoveState& PendingMove() { return move_; }

private:
    Size ControlSize() const;
    HRGN RegionFor(const AlphaRegion& shape);
    // The region of the frame in the buffer for the window to own; none when
    // the frame is too wide to be shaped, or when the window has it already
    // (`keep` is then set).
    UniqueGdiObject RegionOfFrame(bool& keep);
    // Whether the picture last published still stands for the frame in a
    // window of this size.
    bool PublishedFrameHolds(const Rect& window) const;
    // Starts drawing the coming frame for the window's rectangle: the part
    // of the buffer to draw anew (what the control asked for since the last
    // frame, or all of it when the last picture does not stand any more).
    // Clears what was asked; the picture then stands for this size.
    RECT TakeChangedPart();
    // Draws the movie into the buffer's `part` only.
    void RenderPart(HDC buffer, const RECT& part);

    HWND window_;
    TShockwaveFlash& flash_;
    PendingMoveState& move_;
    UniqueGdiObject frameBuffer_;
    uint32_t* bits_ = nullptr;
    Size bufferSize_;
    std::vector<uint32_t> backgroundCopy_;
    Rect lastFrameRect_;
    bool paintBusy_ = false;
    // Set when the control asks for a repaint: the next frame draws the movie
    // anew. Until then a frame only publishes the picture it has (at the
    // pending position, if the window is to move), with the region it has.
    bool contentChanged_ = true;
    RECT changedPart_{}; // in buffer pixels
    bool changedAll_ = true;
    Size publishedSize_;               // of the window when its picture was drawn
    std::vector<uint8_t> regionBlock_; // kept between frames: no allocation per frame
    AlphaRegion shape_;                // likewise
    // Regions of recent outlines, by the cache's slots; the window's own is
    // the one in `shownSlot_`, which a frame of the same outline keeps.
    static constexpr size_t kShapeSlots = 32;
    ShapeCache shapes_{kShapeSlots};
    std::array<UniqueGdiObject, kShapeSlots> shapeRegions_;
    std::optional<size_t> shownSlot_;
};

} // namespace ax
