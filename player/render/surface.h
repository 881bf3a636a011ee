#pragma once
// The drawing destination every painter writes to.
#include <cstddef>
#include <cstdint>

namespace axplayer {

// A premultiplied ARGB destination (0xAARRGGBB words), top row first.
struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int strideWords = 0; // may be negative for bottom-up buffers

    uint32_t* Row(int y) const { return pixels + std::ptrdiff_t(y) * strideWords; }
};

} // namespace axplayer
