#pragma once
// Paints: what colour each pixel of a fill gets (solid colours, linear,
// radial and focal gradients with their spread, bitmaps nearest or
// smoothed), and the single-style fill of rasterizer coverage onto a
// surface, premultiplied source-over.
#include <cstdint>

#include "render/rasterizer.h"
#include "render/surface.h"
#include "swf/bitmap.h"
#include "swf/shape.h"

namespace axplayer {

struct Paint {
    enum class Kind { Solid, Linear, Radial, Focal, Bitmap };
    Kind kind = Kind::Solid;
    uint32_t color = 0;     // premultiplied 0xAARRGGBB
    uint32_t lut[256] = {}; // gradients: premultiplied colours by ratio
    Matrix toGradient;      // device pixel -> gradient square (-16384..16384), or bitmap pixels
    FillStyle::Spread spread = FillStyle::Spread::Pad;
    double focal = 0;
    const BitmapDef* bitmap = nullptr;
    bool repeat = false;
    bool smooth = false;
    ColorTransform colorTransform; // bitmaps: applied per pixel unless identity
};

uint32_t Premultiply(Rgba c);

// `toDevice` maps the shape's twips to surface pixels; `bitmap` is the
// bitmap a bitmap fill names, when the movie has it decoded.
Paint MakePaint(const FillStyle& fill, const Matrix& toDevice, const ColorTransform& cx,
                const BitmapDef* bitmap = nullptr);
Paint MakeSolidPaint(Rgba color, const ColorTransform& cx);

// Writes the paint's premultiplied colours of pixels x..x+len-1 of row y.
void ShadeSpan(const Paint& paint, int y, int x, int len, uint32_t* out);

// Sweeps the rasterizer's cells onto the surface with the paint.
void FillCells(Rasterizer& raster, const Surface& surface, const Paint& paint, FillRule rule, bool antiAlias);

// Scales all four channels of a premultiplied pixel by a/255.
inline uint32_t ScalePixel(uint32_t c, uint32_t a) {
    uint32_t rb = (c & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((c >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t BlendOver(uint32_t src, uint32_t dst) { return src + ScalePixel(dst, 255 - (src >> 24)); }

} // namespace axplayer
