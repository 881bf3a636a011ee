#pragma once
// Turns a polyline into the outline of its stroke, as polygons added to a
// rasterizer for the non-zero rule: one body per segment, a join at each
// corner (round, bevel, or miter within its limit), caps at the ends of an
// open path (round, square or none). All pieces share one orientation so
// that their union is filled once.
#include <span>
#include <vector>

#include "render/rasterizer.h"
#include "swf/shape.h"

namespace axplayer {

struct StrokeStyle {
    double halfWidth = 0.5; // pixels
    CapStyle startCap = CapStyle::Round, endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3;
};

class Stroker {
public:
    explicit Stroker(Rasterizer& raster) : raster_(raster) {}
    // `corner[i]` tells whether point i is a corner between two edges (it
    // gets the style's join) rather than a step inside a flattened curve
    // (always joined round, the curve being smooth there). A closed path
    // joins its last segment to its first instead of taking caps.
    void Stroke(std::span<const Point> points, std::span<const uint8_t> corner, bool closed, const StrokeStyle& style);

private:
    void AddPolygon(std::span<const Point> pts);
    void AddJoin(Point p, Point d0, Point d1, JoinStyle join);
    void AddCap(Point p, Point dir, CapStyle cap);
    void AddArc(Point c, double from, double to);

    Rasterizer& raster_;
    double hw_ = 0.5;
    double miterLimit_ = 3;
    std::vector<Point> pts_, poly_;
    std::vector<uint8_t> corner_;
};

} // namespace axplayer
