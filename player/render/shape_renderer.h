#pragma once
// Draws a parsed shape, one style group after the other: the group's fills
// in one compound sweep (abutting fills meet without a seam, even-odd or
// non-zero as the shape asks), then each of its line styles stroked with
// its caps, joins and fill.
#include <functional>
#include <vector>

#include "render/device_canvas.h"
#include "render/painter.h"
#include "render/rasterizer.h"
#include "render/shape_cache.h"
#include "render/stroker.h"
#include "render/style_mixer.h"
#include "render/surface.h"
#include "swf/shape.h"

namespace axplayer {

class ShapeRenderer {
public:
    // `toDevice` maps the shape's twips to surface pixels. A shape drawn
    // again exactly as before is composited from its cached picture.
    void Draw(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
              bool antiAlias);
    // Count of draws that hit the rasterizer's cell limit (never silent).
    size_t LimitHits() const { return limitHits_; }
    // Finds the decoded bitmap a bitmap fill names; null when there is none.
    std::function<const BitmapDef*(uint16_t id)> bitmaps;
    // Draws hairlines when set (the control's LineTo); else the rasterizer does.
    DeviceCanvas* device = nullptr;

private:
    void Flatten(const ShapeDef& shape, const Matrix& toDevice);
    // Draws from points_, flattened through `toDevice`.
    void DrawFlattened(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
                       bool antiAlias);
    void AddEdge(size_t edge);
    void FillGroup(const ShapeDef& shape, const StyleGroup& g, size_t edgeEnd, const Matrix& toDevice,
                   const ColorTransform& cx, const Surface& surface, bool antiAlias);
    void StrokeLine(const ShapeDef& shape, uint32_t line, size_t edgeBegin, size_t edgeEnd, const Matrix& toDevice,
                    const ColorTransform& cx, const Surface& surface, bool antiAlias);
    const BitmapDef* BitmapOf(const FillStyle& fill) const;

    Rasterizer raster_;
    Stroker stroker_{raster_};
    StyleMixer mixer_;
    ShapeCache cache_;
    std::vector<Paint> paints_;
    std::vector<Point> points_;       // flattened edges, device pixels
    std::vector<uint32_t> edgeStart_; // edge i is points_[edgeStart_[i] .. edgeStart_[i+1])
    std::vector<Point> chain_;        // one stroked path
    std::vector<uint8_t> chainCorners_;
    size_t limitHits_ = 0;
};

// True when the point (shape twips) lies inside any fill of the shape.
bool HitTestShape(const ShapeDef& shape, double x, double y);

} // namespace axplayer
