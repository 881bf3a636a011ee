#include "frame_picture.h"

#include <algorithm>
#include <cstring>

namespace axplayer {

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
    if (width <= 0 || height <= 0) {
        valid_ = false;
        return {};
    }
    const bool compare = Holds(width, height);
    const size_t count = static_cast<size_t>(width) * height;
    back_.assign(count, 0); // keeps its capacity: no allocation at a steady size
    render(back_.data(), width, height);
    std::swap(front_, back_);
    width_ = width;
    height_ = height;
    valid_ = true;
    return compare ? ChangedRect(front_.data(), back_.data(), width, height) : PixelRect{0, 0, width, height};
}

} // namespace axplayer
