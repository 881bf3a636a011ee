/*
 * Redraws into the back buffer and then swaps it to the front. The new front is compared with the
 * old front to find the changed rectangle.
 */
#include "frame_picture.h"

#include <algorithm>
#include <cstring>

namespace axplayer {

// The rectangle starts inverted ({width, height, 0, 0}) and grows with each differing row; e.g.
// width 4, with rows 1 and 3 differing only at x 2, gives {2,1,3,4}.
PixelRect ChangedRect(const uint32_t* a, const uint32_t* b, int width, int height) {
    PixelRect r{width, height, 0, 0};
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = 0; y < height; ++y) {
        const uint32_t* ra = a + static_cast<size_t>(y) * width;
        const uint32_t* rb = b + static_cast<size_t>(y) * width;
        if (std::memcmp(ra, rb, rowBytes) == 0) continue;
        int left = 0, right = width;
        while (ra[left] == rb[left]) ++left;
        while (ra[right - 1] == rb[right - 1]) --right;
        r.left = std::min(r.left, left);
        r.right = std::max(r.right, right);
        r.top = std::min(r.top, y);
        r.bottom = y + 1;
    }
    return r.Empty() ? PixelRect{} : r;
}

PixelRect FramePicture::Redraw(int width, int height, const Renderer& render) {
    // Compares only against a valid picture of the same size; otherwise the whole area counts as
    // changed.
    const bool compare = Holds(width, height);
    FrameDib& back = buffers_[1 - front_];
    if (!back.Reserve(width, height)) {
        valid_ = false;
        return {};
    }
    ::GdiFlush();
    // Cleared to transparent zero, as the Renderer expects.
    std::fill_n(back.Bits(), static_cast<size_t>(width) * height, 0u);
    render(back);
    ::GdiFlush();
    front_ = 1 - front_;
    valid_ = true;
    return compare ? ChangedRect(buffers_[front_].Bits(), buffers_[1 - front_].Bits(), width, height)
                   : PixelRect{0, 0, width, height};
}

} // namespace axplayer
