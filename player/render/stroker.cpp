#include "render/stroker.h"

#include <cmath>
#include <numbers>

namespace axplayer {

namespace {

Point Unit(Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    return {dx / len, dy / len};
}

double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

} // namespace

// Every piece is added with negative signed area, the orientation of a
// segment body below, whatever order its points come in.
void Stroker::AddPolygon(std::span<const Point> pts) {
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = area > 0 ? pts[n - 1 - i] : pts[i];
        const Point& b = area > 0 ? pts[(2 * n - 2 - i) % n] : pts[(i + 1) % n];
        raster_.AddLine(a.x, a.y, b.x, b.y);
    }
}

// A pie slice of the stroke's circle around c between two angles.
void Stroker::AddArc(Point c, double from, double to) {
    double sweep = to - from;
    while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    while (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
    // Steps so that the chord stays within a tenth of a pixel of the arc.
    double step = 2 * std::acos(std::max(0.0, 1 - 0.1 / std::max(hw_, 0.1)));
    int n = std::clamp(int(std::ceil(std::fabs(sweep) / std::max(step, 1e-3))), 1, 64);
    poly_.assign(1, c);
    for (int i = 0; i <= n; ++i) {
        double a = from + sweep * i / n;
        poly_.push_back({c.x + hw_ * std::cos(a), c.y + hw_ * std::sin(a)});
    }
    AddPolygon(poly_);
}

void Stroker::AddJoin(Point p, Point d0, Point d1, JoinStyle join) {
    double turn = Cross(d0, d1);
    if (std::fabs(turn) < 1e-9 && d0.x * d1.x + d0.y * d1.y > 0) return; // straight on
    // The gap opens on the outside of the turn.
    double side = turn > 0 ? -1 : 1;
    Point n0{-d0.y * hw_ * side, d0.x * hw_ * side}, n1{-d1.y * hw_ * side, d1.x * hw_ * side};
    Point a{p.x + n0.x, p.y + n0.y}, b{p.x + n1.x, p.y + n1.y};
    if (join == JoinStyle::Round) {
        AddArc(p, std::atan2(n0.y, n0.x), std::atan2(n1.y, n1.x));
        return;
    }
    if (join == JoinStyle::Miter) {
        // The miter's length over the half width is 1 / cos(half the angle
        // between the normals); past the limit the corner is bevelled.
        double cosHalf = std::sqrt(std::max(0.0, (1 + (d0.x * d1.x + d0.y * d1.y)) / 2));
        if (cosHalf > 1e-6 && 1 / cosHalf <= miterLimit_) {
            double bx = n0.x + n1.x, by = n0.y + n1.y;
            double len = std::sqrt(bx * bx + by * by);
            if (len > 0) {
                double reach = hw_ / cosHalf;
                Point m{p.x + bx / len * reach, p.y + by / len * reach};
                poly_ = {p, a, m, b};
                AddPolygon(poly_);
                return;
            }
        }
    }
    poly_ = {p, a, b};
    AddPolygon(poly_);
}

// `dir` points away from the path.
void Stroker::AddCap(Point p, Point dir, CapStyle cap) {
    Point n{-dir.y * hw_, dir.x * hw_};
    if (cap == CapStyle::Round) {
        double a = std::atan2(n.y, n.x);
        AddArc(p, a, a - std::numbers::pi / 2);
        AddArc(p, a - std::numbers::pi / 2, a - std::numbers::pi);
    } else if (cap == CapStyle::Square) {
        Point e{dir.x * hw_, dir.y * hw_};
        poly_ = {{p.x + n.x, p.y + n.y},
                 {p.x + n.x + e.x, p.y + n.y + e.y},
                 {p.x - n.x + e.x, p.y - n.y + e.y},
                 {p.x - n.x, p.y - n.y}};
        AddPolygon(poly_);
    }
}

void Stroker::Stroke(std::span<const Point> points, std::span<const uint8_t> corner, bool closed,
                     const StrokeStyle& style) {
    hw_ = style.halfWidth;
    miterLimit_ = std::max(1.0, style.miterLimit);
    // Repeated points have no direction: drop them.
    pts_.clear();
    corner_.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (!pts_.empty() && pts_.back().x == p.x && pts_.back().y == p.y) {
            corner_.back() |= corner[i];
            continue;
        }
        pts_.push_back(p);
        corner_.push_back(corner[i]);
    }
    if (pts_.empty()) return;
    if (pts_.size() == 1) {
        // A dot: the caps of a zero-length line, facing any way.
        AddCap(pts_[0], {1, 0}, style.endCap);
        AddCap(pts_[0], {-1, 0}, style.startCap);
        return;
    }
    if (closed && pts_.size() > 2 && pts_.front().x == pts_.back().x && pts_.front().y == pts_.back().y) {
        pts_.pop_back();
    } else {
        closed = false;
    }
    size_t n = pts_.size();
    size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        Point p0 = pts_[i], p1 = pts_[(i + 1) % n];
        Point d = Unit(p0, p1);
        Point nn{-d.y * hw_, d.x * hw_};
        poly_ = {{p0.x + nn.x, p0.y + nn.y},
                 {p1.x + nn.x, p1.y + nn.y},
                 {p1.x - nn.x, p1.y - nn.y},
                 {p0.x - nn.x, p0.y - nn.y}};
        AddPolygon(poly_);
    }
    size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? n : n - 1;
    for (size_t i = firstJoin; i < lastJoin; ++i) {
        Point prev = pts_[(i + n - 1) % n], p = pts_[i], next = pts_[(i + 1) % n];
        AddJoin(p, Unit(prev, p), Unit(p, next), corner_[i] || (closed && i == 0) ? style.join : JoinStyle::Round);
    }
    if (!closed) {
        Point d0 = Unit(pts_[1], pts_[0]);
        Point d1 = Unit(pts_[n - 2], pts_[n - 1]);
        AddCap(pts_[0], d0, style.startCap);
        AddCap(pts_[n - 1], d1, style.endCap);
    }
}

} // namespace axplayer
