/*
 * Draws a shape by flattening its edges into device-pixel polylines, then filling and stroking
 * each style group from those points. Draw drops shapes that cannot reach the surface. It then
 * either composites a cached picture made under the same key, or flattens, sizes a picture around
 * the points plus the widest stroke, draws into it and composites it. When a device draws a
 * shape's hairlines, that shape is drawn straight onto the surface each time. Flatten must run
 * before DrawFlattened, FillGroup or StrokeLine, which read points_ and edgeStart_. HitTestShape
 * works apart from all of this, on the shape's twips.
 */
#include "render/shape_renderer.h"

#include <algorithm>
#include <cmath>

namespace axplayer {

namespace {

// Subdivisions for a quadratic so that the chord stays within a tenth of a
// pixel of the curve.
int CurveSteps(Point p0, Point c, Point p1) {
    double dx = p0.x - 2 * c.x + p1.x;
    double dy = p0.y - 2 * c.y + p1.y;
    // A quadratic strays from its chord by at most |p0 - 2c + p1| / 4, and n chords cut that by n
    // squared, so n = sqrt(dev / 0.1). For example, p0 (0,0), c (10,10), p1 (20,0) gives dev 5 and
    // ceil(sqrt(50)) = 8 steps.
    double dev = std::sqrt(dx * dx + dy * dy) / 4;
    // Non-finite points give one step, a single chord.
    if (!std::isfinite(dev)) return 1;
    return std::clamp(int(std::ceil(std::sqrt(dev / 0.1))), 1, 64);
}

// Rough device bounds of the shape; false when it cannot touch the surface.
bool MayTouch(const ShapeDef& shape, const Matrix& toDevice, const Surface& surface) {
    const Rect& b = shape.bounds;
    Point corners[4] = {toDevice.Apply(b.xMin, b.yMin), toDevice.Apply(b.xMax, b.yMin), toDevice.Apply(b.xMin, b.yMax),
                        toDevice.Apply(b.xMax, b.yMax)};
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Bounds exclude half the line width; allow a margin.
    double margin = 2 + 0.5 * 255 * std::sqrt(std::fabs(toDevice.Determinant()));
    return !(maxX < -margin || maxY < -margin || minX > surface.width + margin || minY > surface.height + margin);
}

// Stroke width in pixels: scaled with the shape unless the style asks not
// to be, and never thinner than one pixel (hairlines included).
double StrokeWidth(const LineStyle& ls, const Matrix& toDevice) {
    // The square root of |determinant| is the geometric mean of the two axis scales; a style that
    // turns off either scale gets a fixed twips-to-pixels factor instead.
    double scale = ls.noHScale || ls.noVScale ? 1 / kTwipsPerPixel : std::sqrt(std::fabs(toDevice.Determinant()));
    double w = ls.width * scale;
    return std::isfinite(w) ? std::max(w, 1.0) : 1.0;
}

// Strokes under a pixel wide (width 0 included) are hairlines: the system
// draws those when it can.
bool IsHairline(const LineStyle& ls, const Matrix& toDevice) {
    // Uses the same scale as StrokeWidth, so the two agree on which strokes fall under a pixel; a
    // stroke with its own fill is never a hairline.
    double scale = ls.noHScale || ls.noVScale ? 1 / kTwipsPerPixel : std::sqrt(std::fabs(toDevice.Determinant()));
    return !ls.hasFill && ls.width * scale < 1;
}

} // namespace

// Each edge gets its own run of points, from p0 to p1, so an endpoint shared by consecutive edges
// is stored twice.
void ShapeRenderer::Flatten(const ShapeDef& shape, const Matrix& m) {
    points_.clear();
    edgeStart_.clear();
    for (const Edge& e : shape.edges) {
        edgeStart_.push_back(static_cast<uint32_t>(points_.size()));
        Point p0 = m.Apply(e.x0, e.y0);
        Point p1 = m.Apply(e.x1, e.y1);
        points_.push_back(p0);
        if (e.curve) {
            Point c = m.Apply(e.cx, e.cy);
            int n = CurveSteps(p0, c, p1);
            // Only interior points are made here, so a curve of n steps has n + 1 points.
            for (int i = 1; i < n; ++i) {
                double t = double(i) / n, u = 1 - t;
                points_.push_back(
                    {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
            }
        }
        points_.push_back(p1);
    }
    // A closing entry lets edge i end at edgeStart_[i + 1] for the last edge too.
    edgeStart_.push_back(static_cast<uint32_t>(points_.size()));
}

void ShapeRenderer::AddEdge(size_t edge) {
    // Lines join points within one edge's run only, never across edges.
    uint32_t b = edgeStart_[edge], e = edgeStart_[edge + 1];
    for (uint32_t i = b + 1; i < e; ++i)
        raster_.AddLine(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y);
}

const BitmapDef* ShapeRenderer::BitmapOf(const FillStyle& fill) const {
    // Null when no resolver is set or the fill is not a bitmap.
    return fill.kind == FillStyle::Kind::Bitmap && bitmaps ? bitmaps(fill.bitmapId) : nullptr;
}

void ShapeRenderer::FillGroup(const ShapeDef& shape, const StyleGroup& g, size_t edgeEnd, const Matrix& toDevice,
                              const ColorTransform& cx, const Surface& surface, bool antiAlias) {
    // A group without fills adds none of its edges for filling.
    if (!g.fillCount) return;
    raster_.Reset(surface.width, surface.height);
    for (size_t i = g.firstEdge; i < edgeEnd; ++i) {
        const Edge& e = shape.edges[i];
        // An edge with the same style on both sides changes no coverage in a compound sweep.
        if (e.fill0 == e.fill1) continue;
        raster_.SetStyles(e.fill0, e.fill1);
        AddEdge(i);
    }
    if (raster_.Empty()) return;
    paints_.clear();
    for (uint32_t f = 0; f < g.fillCount; ++f) {
        const FillStyle& fill = shape.fills[g.firstFill + f];
        paints_.push_back(MakePaint(fill, toDevice, cx, BitmapOf(fill)));
    }
    // Edge styles number fills shape-wide from 1, so style s is paints[s - firstFill - 1]. With
    // firstFill 3 and two fills, styles 4 and 5 paint fills[3] and fills[4], and style 0 paints
    // nothing.
    mixer_.Fill(raster_, surface, paints_, g.firstFill + 1,
                shape.nonZeroWinding ? FillRule::NonZero : FillRule::EvenOdd, antiAlias);
    // Counted once per sweep that ran out of cells.
    if (raster_.LimitHit()) ++limitHits_;
}

// Strokes the paths of one line style: consecutive edges that meet are one
// path, joined at their corners.
void ShapeRenderer::StrokeLine(const ShapeDef& shape, uint32_t line, size_t edgeBegin, size_t edgeEnd,
                               const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
                               bool antiAlias) {
    // Line style numbers start at 1.
    const LineStyle& ls = shape.lines[line - 1];
    double width = StrokeWidth(ls, toDevice);
    StrokeStyle style{width / 2, ls.startCap, ls.endCap, ls.join, ls.miterLimit};
    // Hinted strokes sit on whole pixels: odd widths centred in a pixel.
    double snapOffset = std::lround(width) % 2 ? 0.5 : 0;
    raster_.Reset(surface.width, surface.height);
    bool hairline = device && IsHairline(ls, toDevice);
    auto flush = [&] {
        if (chain_.empty()) return;
        // When the device declines, the chain falls through to the stroker.
        if (hairline && device->DrawHairline(chain_, cx.Apply(ls.color), surface)) {
            chain_.clear();
            chainCorners_.clear();
            return;
        }
        // Closed only when the path ends where it began, has more than two points and the style
        // allows closing.
        bool closed = !ls.noClose && chain_.size() > 2 && chain_.front().x == chain_.back().x &&
                      chain_.front().y == chain_.back().y;
        stroker_.Stroke(chain_, chainCorners_, closed, style);
        chain_.clear();
        chainCorners_.clear();
    };
    size_t previous = SIZE_MAX;
    for (size_t i = edgeBegin; i < edgeEnd; ++i) {
        const Edge& e = shape.edges[i];
        if (e.line != line) continue;
        // A path continues only when this edge comes straight after the previous edge of this line
        // and starts where that one ended in twips; an edge of another style in between breaks it.
        bool continues = previous != SIZE_MAX && previous + 1 == i && shape.edges[previous].x1 == e.x0 &&
                         shape.edges[previous].y1 == e.y0;
        if (!continues) flush();
        previous = i;
        // A continued edge's first point repeats the previous edge's end and is skipped.
        uint32_t b = edgeStart_[i] + (chain_.empty() ? 0 : 1), end = edgeStart_[i + 1];
        for (uint32_t k = b; k < end; ++k) {
            Point p = points_[k];
            if (ls.pixelHinting) p = {std::floor(p.x) + snapOffset, std::floor(p.y) + snapOffset};
            chain_.push_back(p);
            // The first and last points of each edge's run are corners; the points inside a
            // flattened curve are not.
            chainCorners_.push_back(k == edgeStart_[i] || k + 1 == end);
        }
    }
    flush();
    // Empty when every chain went to the device.
    if (raster_.Empty()) return;
    Paint paint = ls.hasFill ? MakePaint(ls.fill, toDevice, cx, BitmapOf(ls.fill)) : MakeSolidPaint(ls.color, cx);
    // The stroker's pieces share one orientation, so under non-zero their overlaps fill once.
    FillCells(raster_, surface, paint, FillRule::NonZero, antiAlias);
    if (raster_.LimitHit()) ++limitHits_;
}

void ShapeRenderer::Draw(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx,
                         const Surface& surface, bool antiAlias) {
    // Shapes without edges and surfaces without area draw nothing.
    if (shape.edges.empty() || surface.width <= 0 || surface.height <= 0) return;
    if (!MayTouch(shape, toDevice, surface)) return;
    // Hairlines the device draws go onto the surface itself, in their turn:
    // such a shape is drawn there each time rather than kept as a picture.
    if (device && std::any_of(shape.lines.begin(), shape.lines.end(),
                              [&](const LineStyle& ls) { return IsHairline(ls, toDevice); })) {
        // This path never reads or fills the cache.
        Flatten(shape, toDevice);
        DrawFlattened(shape, toDevice, cx, surface, antiAlias);
        return;
    }
    // The surface size is part of the key, so a resized surface misses.
    ShapeCache::Key key{shape.serial, toDevice, cx, antiAlias, surface.width, surface.height};
    if (const ShapeCache::Picture* cached = cache_.Find(key)) {
        ShapeCache::Composite(*cached, surface);
        return;
    }
    Flatten(shape, toDevice);
    // The picture covers the flattened points, widened by the widest
    // stroke (and its miters), within the surface.
    double margin = 2;
    for (const LineStyle& ls : shape.lines)
        margin = std::max(margin, 2 + StrokeWidth(ls, toDevice) * std::max(1.0, ls.miterLimit) / 2);
    double minX = surface.width, minY = surface.height, maxX = 0, maxY = 0;
    for (const Point& p : points_) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    int x0 = int(std::clamp(std::floor(minX - margin), 0.0, double(surface.width)));
    int y0 = int(std::clamp(std::floor(minY - margin), 0.0, double(surface.height)));
    int x1 = int(std::clamp(std::ceil(maxX + margin), 0.0, double(surface.width)));
    int y1 = int(std::clamp(std::ceil(maxY + margin), 0.0, double(surface.height)));
    // A box with no area after clamping draws nothing.
    if (x1 <= x0 || y1 <= y0) return;
    ShapeCache::Picture* picture = cache_.Add(key, x0, y0, x1 - x0, y1 - y0);
    if (!picture) {
        // The points are still in surface coordinates, so the shape is drawn straight there.
        DrawFlattened(shape, toDevice, cx, surface, antiAlias);
        return;
    }
    // points_ is already flattened, so it is shifted by hand to match the translated matrix; the
    // translation leaves the determinant, and with it the stroke widths, unchanged.
    for (Point& p : points_) {
        p.x -= x0;
        p.y -= y0;
    }
    DrawFlattened(shape, Matrix::Translate(-x0, -y0) * toDevice, cx,
                  Surface{picture->pixels.data(), picture->width, picture->height, picture->width}, antiAlias);
    // The fresh picture is composited as well, so a first draw looks the same as a cached one.
    ShapeCache::Composite(*picture, surface);
}

void ShapeRenderer::DrawFlattened(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx,
                                  const Surface& surface, bool antiAlias) {
    // A shape built without groups is one group of all its styles.
    const StyleGroup whole{0, 0, uint32_t(shape.fills.size()), 0, uint32_t(shape.lines.size())};
    std::span<const StyleGroup> groups = shape.groups;
    if (groups.empty()) groups = {&whole, 1};
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const StyleGroup& g = groups[gi];
        // A group's edges run up to the next group's first edge, so groups must follow edge order.
        size_t edgeEnd = gi + 1 < groups.size() ? groups[gi + 1].firstEdge : shape.edges.size();
        // Fills come before strokes, so a group's lines lie over its fills, and later groups over
        // earlier ones.
        FillGroup(shape, g, edgeEnd, toDevice, cx, surface, antiAlias);
        // The + 1 turns the index into a 1-based line style number.
        for (uint32_t l = 0; l < g.lineCount; ++l)
            StrokeLine(shape, g.firstLine + l + 1, g.firstEdge, edgeEnd, toDevice, cx, surface, antiAlias);
    }
}

bool HitTestShape(const ShapeDef& shape, double x, double y) {
    // Only fills are tested: points on strokes beyond the bounds or over lines count as outside.
    if (x < shape.bounds.xMin || x > shape.bounds.xMax || y < shape.bounds.yMin || y > shape.bounds.yMax) return false;
    // Indexed by fill style number; slot 0 stands for no fill and is never read at the end.
    std::vector<uint8_t> inside(shape.fills.size() + 1, 0);
    auto cross = [&](const Edge& e, Point a, Point b) {
        // A segment counts only when it straddles the ray's y, so a vertex on the ray counts once
        // and b.y never equals a.y below.
        if ((a.y <= y) == (b.y <= y)) return;
        double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (xi <= x) return;
        // Each crossing flips the parity of both sides, an even-odd test whatever rule the shape
        // uses; style numbers past the fills are ignored.
        if (e.fill0 < inside.size()) inside[e.fill0] ^= 1;
        if (e.fill1 < inside.size()) inside[e.fill1] ^= 1;
    };
    for (const Edge& e : shape.edges) {
        if (e.fill0 == e.fill1) continue;
        Point p0{double(e.x0), double(e.y0)}, p1{double(e.x1), double(e.y1)};
        if (!e.curve) {
            cross(e, p0, p1);
            continue;
        }
        Point prev = p0;
        // Curves are tested as 8 chords.
        for (int i = 1; i <= 8; ++i) {
            double t = i / 8.0, u = 1 - t;
            Point p{u * u * p0.x + 2 * u * t * e.cx + t * t * p1.x, u * u * p0.y + 2 * u * t * e.cy + t * t * p1.y};
            cross(e, prev, p);
            prev = p;
        }
    }
    for (size_t i = 1; i < inside.size(); ++i)
        if (inside[i]) return true;
    return false;
}

} // namespace axplayer
