#pragma once
// The control's picture of the current frame at its own size. It is drawn
// once per change of the movie, so that a frame that changed nothing visible
// asks the container for nothing, one that did asks for the changed rectangle
// only, and Draw composites the picture instead of drawing the movie again.
// Two buffers, swapped, so that a frame allocates nothing.
#include <cstdint>
#include <functional>
#include <vector>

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
    // Draws into premultiplied pixels of the given size, rows packed, that
    // start transparent.
    using Renderer = std::function<void(uint32_t* pixels, int width, int height)>;

    // Draws the frame anew and returns where it differs from the last one;
    // a picture of another size, or the first one, differs everywhere.
    PixelRect Redraw(int width, int height, const Renderer& render);
    bool Holds(int width, int height) const { return valid_ && width == width_ && height == height_; }
    // Forgets the picture (a property that changes every pixel, or a new movie).
    void Forget() { valid_ = false; }
    const uint32_t* Row(int y) const { return front_.data() + static_cast<size_t>(y) * width_; }

private:
    std::vector<uint32_t> front_, back_;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
};

} // namespace axplayer
