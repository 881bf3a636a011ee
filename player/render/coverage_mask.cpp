/*
 * Blends a colour through a coverage mask onto a surface, clipped to their overlap; coverage
 * scales the colour's alpha before it is premultiplied and blended over.
 */
#include <algorithm>

#include "render/device_canvas.h"
#include "render/painter.h"

namespace axplayer {

void CompositeMask(const CoverageMask& mask, Rgba color, const Surface& surface) {
    if (mask.cover.size() < size_t(mask.width) * size_t(std::max(mask.height, 0))) return;
    int x0 = std::max(mask.left, 0), y0 = std::max(mask.top, 0);
    int x1 = std::min(mask.left + mask.width, surface.width), y1 = std::min(mask.top + mask.height, surface.height);
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = surface.Row(y);
        // Biased by -left so cover[x] takes surface x: with left 5, x 5 reads the row's first
        // byte.
        const uint8_t* cover = mask.cover.data() + size_t(y - mask.top) * mask.width - mask.left;
        for (int x = x0; x < x1; ++x) {
            uint32_t a = cover[x] * color.a / 255;
            if (!a) continue;
            uint32_t src = a << 24 | (color.r * a / 255) << 16 | (color.g * a / 255) << 8 | (color.b * a / 255);
            row[x] = BlendOver(src, row[x]);
        }
    }
}

} // namespace axplayer
