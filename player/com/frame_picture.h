#pragma once
// The control's picture of the current frame at its own size. It is drawn
// once per change of the movie, so that a frame that changed nothing visible
// asks the container for nothing, one that did asks for the changed rectangle
// only, and Draw composites the picture instead of drawing the movie again.
// Two DIB sections, swapped, so that a frame allocates nothing.
#include <cstdint>
#include <functional>

#include "frame_dib.h"

namespace axplayer {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The smallest rectangle holding every pixel in which two pictures of
// width x height (rows packed) differ; empty when they are the same.
PixelRect ChangedRect(const uint32_t* a, const uint32_t* b, int width, int height);

class FramePicture {
public:
    // Draws into premultiplied pixels, rows packed, that start transparent.
    using Renderer = std::function<void(FrameDib& target)>;

    // Draws the frame anew and returns where it differs from the last one;
    // a picture of another size, or the first one, differs everywhere.
    PixelRect Redraw(int width, int height, const Renderer& render);
    bool Holds(int width, int height) const { return valid_ && width == Front().Width() && height == Front().Height(); }
    // Forgets the picture (a property that changes every pixel, or a new movie).
    void Forget() { valid_ = false; }
    const uint32_t* Row(int y) const { return Front().Row(y); }

private:
    const FrameDib& Front() const { return buffers_[front_]; }

    FrameDib buffers_[2];
    int front_ = 0;
    bool valid_ = false;
};

} // namespace axplayer
