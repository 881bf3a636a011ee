#pragma once
// Draws a parsed shape: each fill style is filled from the edges that carry
// it on either side (edges with the style on their left run backwards), then
// each line style is stroked as the union of segment bodies and round joins.
#include <functional>
#include <vector>

#include "render/painter.h"
#include "render/rasterizer.h"
#include "swf/shape.h"

namespace axplayer {

class ShapeRenderer {
public:
    // `toDevice` maps the shape's twips to surface pixels.
    void Draw(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
              bool antiAlias);
    // Count of draws that hit the rasterizer's cell limit (never silent).
    size_t LimitHits() const { return limitHits_; }
    // Finds the decoded bitmap a bitmap fill names; null when there is none.
    std::function<const BitmapDef*(uint16_t id)> bitmaps;

private:
    void Flatten(const ShapeDef& shape, const Matrix& toDevice);
    void AddEdge(size_t edge, bool reversed);
    void AddStroke(size_t edge, double halfWidth);
    void AddDisc(Point c, double r);

    Rasterizer raster_;
    std::vector<Point> points_;       // flattened edges, device pixels
    std::vector<uint32_t> edgeStart_; // edge i is points_[edgeStart_[i] .. edgeStart_[i+1])
    size_t limitHits_ = 0;
};

// True when the point (shape twips) lies inside any fill of the shape.
bool HitTestShape(const ShapeDef& shape, double x, double y);

} // namespace axplayer
