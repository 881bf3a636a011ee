#include "render/shape_renderer.h"

#include <cmath>
#include <numbers>

namespace axplayer {

namespace {

// Subdivisions for a quadratic so that the chord stays within a tenth of a
// pixel of the curve.
int CurveSteps(Point p0, Point c, Point p1) {
    double dx = p0.x - 2 * c.x + p1.x;
    double dy = p0.y - 2 * c.y + p1.y;
    double dev = std::sqrt(dx * dx + dy * dy) / 4;
    if (!std::isfinite(dev)) return 1;
    return std::clamp(int(std::ceil(std::sqrt(dev / 0.1))), 1, 64);
}

} // namespace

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
            for (int i = 1; i < n; ++i) {
                double t = double(i) / n, u = 1 - t;
                points_.push_back(
                    {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
            }
        }
        points_.push_back(p1);
    }
    edgeStart_.push_back(static_cast<uint32_t>(points_.size()));
}

void ShapeRenderer::AddEdge(size_t edge, bool reversed) {
    uint32_t b = edgeStart_[edge], e = edgeStart_[edge + 1];
    if (!reversed) {
        for (uint32_t i = b + 1; i < e; ++i)
            raster_.AddLine(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y);
    } else {
        for (uint32_t i = e - 1; i > b; --i)
            raster_.AddLine(points_[i].x, points_[i].y, points_[i - 1].x, points_[i - 1].y);
    }
}

// All bodies and discs share one orientation so that the non-zero rule
// unions them.
void ShapeRenderer::AddDisc(Point c, double r) {
    int n = r < 2 ? 8 : r < 8 ? 16 : 32;
    Point prev{c.x + r, c.y};
    for (int i = 1; i <= n; ++i) {
        double a = -2 * std::numbers::pi * i / n;
        Point p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        raster_.AddLine(prev.x, prev.y, p.x, p.y);
        prev = p;
    }
}

void ShapeRenderer::AddStroke(size_t edge, double hw) {
    uint32_t b = edgeStart_[edge], e = edgeStart_[edge + 1];
    AddDisc(points_[b], hw);
    for (uint32_t i = b + 1; i < e; ++i) {
        Point p0 = points_[i - 1], p1 = points_[i];
        double dx = p1.x - p0.x, dy = p1.y - p0.y;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            double nx = -dy / len * hw, ny = dx / len * hw;
            raster_.AddLine(p0.x + nx, p0.y + ny, p1.x + nx, p1.y + ny);
            raster_.AddLine(p1.x + nx, p1.y + ny, p1.x - nx, p1.y - ny);
            raster_.AddLine(p1.x - nx, p1.y - ny, p0.x - nx, p0.y - ny);
            raster_.AddLine(p0.x - nx, p0.y - ny, p0.x + nx, p0.y + ny);
        }
        AddDisc(p1, hw);
    }
}

void ShapeRenderer::Draw(const ShapeDef& shape, const Matrix& toDevice, const ColorTransform& cx,
                         const Surface& surface, bool antiAlias) {
    if (shape.edges.empty() || surface.width <= 0 || surface.height <= 0) return;
    // Skip shapes entirely outside the surface.
    {
        const Rect& b = shape.bounds;
        Point corners[4] = {toDevice.Apply(b.xMin, b.yMin), toDevice.Apply(b.xMax, b.yMin),
                            toDevice.Apply(b.xMin, b.yMax), toDevice.Apply(b.xMax, b.yMax)};
        double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
        for (auto& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Bounds exclude half the line width; allow a margin.
        double margin = 2 + 0.5 * 255 * std::sqrt(std::fabs(toDevice.Determinant()));
        if (maxX < -margin || maxY < -margin || minX > surface.width + margin || minY > surface.height + margin) return;
    }
    Flatten(shape, toDevice);
    for (uint32_t f = 1; f <= shape.fills.size(); ++f) {
        raster_.Reset(surface.width, surface.height);
        for (size_t i = 0; i < shape.edges.size(); ++i) {
            const Edge& e = shape.edges[i];
            if (e.fill0 == e.fill1) continue;
            if (e.fill1 == f)
                AddEdge(i, false);
            else if (e.fill0 == f)
                AddEdge(i, true);
        }
        if (raster_.Empty()) continue;
        const FillStyle& fill = shape.fills[f - 1];
        const BitmapDef* bitmap = fill.kind == FillStyle::Kind::Bitmap && bitmaps ? bitmaps(fill.bitmapId) : nullptr;
        Paint paint = MakePaint(fill, toDevice, cx, bitmap);
        FillCells(raster_, surface, paint, FillRule::EvenOdd, antiAlias);
        if (raster_.LimitHit()) ++limitHits_;
    }
    double scale = std::sqrt(std::fabs(toDevice.Determinant()));
    for (uint32_t l = 1; l <= shape.lines.size(); ++l) {
        raster_.Reset(surface.width, surface.height);
        // Hairlines and thin lines stay one pixel wide, as players draw them.
        double hw = std::max(shape.lines[l - 1].width * scale, 1.0) / 2;
        bool any = false;
        for (size_t i = 0; i < shape.edges.size(); ++i) {
            if (shape.edges[i].line == l) {
                AddStroke(i, hw);
                any = true;
            }
        }
        if (!any) continue;
        FillCells(raster_, surface, MakeSolidPaint(shape.lines[l - 1].color, cx), FillRule::NonZero, antiAlias);
        if (raster_.LimitHit()) ++limitHits_;
    }
}

bool HitTestShape(const ShapeDef& shape, double x, double y) {
    if (x < shape.bounds.xMin || x > shape.bounds.xMax || y < shape.bounds.yMin || y > shape.bounds.yMax) return false;
    std::vector<uint8_t> inside(shape.fills.size() + 1, 0);
    auto cross = [&](const Edge& e, Point a, Point b) {
        if ((a.y <= y) == (b.y <= y)) return;
        double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (xi <= x) return;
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
