#pragma once
// What the system draws for the engine: device-font text (ExtTextOutW in the
// control, FreeType natively) and one-pixel lines (LineTo in the control),
// each onto the surface in its turn among the engine's own painting.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/surface.h"
#include "swf/swf_types.h"

// <windows.h> maps DrawText to DrawTextW: whichever comes first, the
// canvas's method keeps its name.
#ifdef DrawText
#undef DrawText
#endif

namespace axplayer {

struct CoverageMask {
    int left = 0, top = 0, width = 0, height = 0; // device pixels
    std::vector<uint8_t> cover;                   // width * height, 255 = covered
};

// Draws `color` (straight alpha) through the mask onto the surface.
void CompositeMask(const CoverageMask& mask, Rgba color, const Surface& surface);

struct DeviceFont {
    std::string face; // "_sans", "_serif", "_typewriter" or a system font name
    double pixelSize = 12;
    bool bold = false, italic = false;
};

struct TextMetrics {
    std::vector<double> advances; // pixels, one per character
    double ascent = 0, descent = 0;
};

class DeviceCanvas {
public:
    virtual ~DeviceCanvas() = default;
    virtual TextMetrics Measure(const DeviceFont& font, std::u32string_view text) = 0;
    // The text in `color` (straight alpha) with its baseline starting at
    // (x, y), clipped to the surface; false when nothing was drawn.
    virtual bool DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, Rgba color,
                          const Surface& surface) = 0;
    // A polyline one device pixel wide in `color`; false leaves it to the
    // rasterizer.
    virtual bool DrawHairline(std::span<const Point> points, Rgba color, const Surface& surface) = 0;
};

} // namespace axplayer
