// The rasterizer and painter: exact coverage on pixel-aligned edges, area
// accuracy on slanted ones, fill rules, clipping far outside the surface,
// and premultiplied source-over.
#include <gtest/gtest.h>

#include <cmath>

#include "render/painter.h"
#include "render/rasterizer.h"

namespace axplayer {
namespace {

// Collects coverage into a plain array.
struct CoverageSink {
    int w, h;
    std::vector<int> cov;
    CoverageSink(int w_, int h_) : w(w_), h(h_), cov(size_t(w_) * h_, 0) {}
    // Adds to the pixels rather than overwriting them, so a pixel reported twice sums past 255 and
    // fails the exact-value checks.
    void Solid(int y, int x, int len, uint8_t c) {
        for (int i = 0; i < len; ++i) cov[size_t(y) * w + x + i] += c;
    }
    void Cells(int y, int x, int len, const uint8_t* c) {
        for (int i = 0; i < len; ++i) cov[size_t(y) * w + x + i] += c[i];
    }
    int At(int x, int y) const { return cov[size_t(y) * w + x]; }
    // Counts 255 as one whole pixel, so the total can be compared directly with a geometric area
    // in square pixels.
    double Sum() const {
        double s = 0;
        for (int c : cov) s += c / 255.0;
        return s;
    }
};

// Joins the last point back to the first by taking the index modulo the count, so callers list
// each corner once.
void Polygon(Rasterizer& r, std::vector<Point> pts) {
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        r.AddLine(a.x, a.y, b.x, b.y);
    }
}

TEST(Rasterizer, PixelAlignedSquareIsExact) {
    Rasterizer r;
    r.Reset(20, 20);
    Polygon(r, {{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    CoverageSink s(20, 20);
    r.Sweep(FillRule::NonZero, true, s);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(s.At(x, y), (x >= 5 && x < 15 && y >= 5 && y < 15) ? 255 : 0) << x << "," << y;
}

TEST(Rasterizer, SlantedEdgesGiveTheGeometricArea) {
    struct Case {
        std::vector<Point> pts;
        double area;
    };
    std::vector<Case> cases = {
        {{{2.3, 1.7}, {37.9, 4.1}, {12.2, 29.6}}, 0},
        {{{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}, {0.5, 10.5}}, 100},
        {{{20, 2}, {38, 20}, {20, 38}, {2, 20}}, 0},
    };
    for (auto& c : cases) {
        double a = 0;
        // Shoelace formula: half the absolute sum of cross products is the area. For example, the
        // square from 0.5 to 10.5 gives 100.
        for (size_t i = 0; i < c.pts.size(); ++i) {
            const Point& p = c.pts[i];
            const Point& q = c.pts[(i + 1) % c.pts.size()];
            a += p.x * q.y - q.x * p.y;
        }
        c.area = std::fabs(a) / 2;
        Rasterizer r;
        r.Reset(40, 40);
        Polygon(r, c.pts);
        CoverageSink s(40, 40);
        r.Sweep(FillRule::NonZero, true, s);
        // The tolerance is 0.5% of the area plus half a pixel; for the 100-pixel square that is
        // 1.0.
        EXPECT_NEAR(s.Sum(), c.area, c.area * 0.005 + 0.5);
    }
}

TEST(Rasterizer, FillRulesDifferOnOverlap) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        Rasterizer r;
        r.Reset(30, 10);
        Polygon(r, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
        // Both rectangles are wound the same way, so x = 10..20 has winding two: non-zero fills it
        // and even-odd leaves it empty.
        Polygon(r, {{10, 0}, {30, 0}, {30, 10}, {10, 10}});
        CoverageSink s(30, 10);
        r.Sweep(rule, true, s);
        EXPECT_EQ(s.At(5, 5), 255);
        EXPECT_EQ(s.At(15, 5), rule == FillRule::NonZero ? 255 : 0);
        EXPECT_EQ(s.At(25, 5), 255);
    }
}

TEST(Rasterizer, GeometryFarOutsideIsClippedNotLost) {
    Rasterizer r;
    r.Reset(16, 16);
    // A huge triangle whose edges are all outside the surface, covering it.
    Polygon(r, {{-1e6, -1e6}, {1e6, -1e6}, {-1e6, 1e6 * 3}});
    r.AddLine(NAN, 0, 5, 5); // ignored
    CoverageSink s(16, 16);
    r.Sweep(FillRule::NonZero, true, s);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(s.At(x, y), 255) << x << "," << y;
}

TEST(Rasterizer, AliasedModeGivesOnlyFullOrNoCoverage) {
    Rasterizer r;
    r.Reset(20, 20);
    Polygon(r, {{2.3, 1.7}, {17.9, 4.1}, {12.2, 19.6}});
    CoverageSink s(20, 20);
    r.Sweep(FillRule::NonZero, false, s);
    for (int c : s.cov) EXPECT_TRUE(c == 0 || c == 255);
}

TEST(Painter, SourceOverIsPremultiplied) {
    // 50% red over opaque blue, then over an untouched transparent pixel.
    uint32_t red = Premultiply({255, 0, 0, 128});
    EXPECT_EQ(red, 0x80800000u);
    // Source-over adds dst * (255 - 128) / 255: blue 255 becomes 127 (0x7f), and alpha becomes 128
    // + 127 = 255.
    EXPECT_EQ(BlendOver(red, 0xff0000ffu), 0xff80007fu);
    EXPECT_EQ(BlendOver(red, 0x00000000u), red);
    // All four channels scale by 128/255, so 255 becomes 128 (0x80).
    EXPECT_EQ(ScalePixel(0xffffffffu, 128), 0x80808080u);
}

TEST(Painter, GradientRunsAlongItsMatrix) {
    FillStyle f;
    f.kind = FillStyle::Kind::Linear;
    f.stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
    // Gradient square scaled onto x = 0..100 px (in twips: 0..2000).
    f.matrix = {2000.0 / 32768, 0, 0, 2000.0 / 32768, 1000, 1000};
    Matrix toDevice = Matrix::Scale(1 / 20.0, 1 / 20.0);
    Paint p = MakePaint(f, toDevice, {});
    std::vector<uint32_t> px(100 * 4, 0);
    Surface s{px.data(), 100, 4, 100};
    Rasterizer r;
    r.Reset(100, 4);
    Polygon(r, {{0, 0}, {100, 0}, {100, 4}, {0, 4}});
    FillCells(r, s, p, FillRule::NonZero, true);
    EXPECT_GT((px[1] >> 16) & 0xff, 240u);
    EXPECT_LT(px[1] & 0xff, 15u);
    EXPECT_GT(px[98] & 0xff, 240u);
    EXPECT_NEAR(double((px[50] >> 16) & 0xff), 128, 8);
    // Both stops are opaque and the rectangle covers the whole surface, so every pixel must end up
    // with alpha 255.
    for (uint32_t v : px) EXPECT_EQ(v >> 24, 255u);
}

} // namespace
} // namespace axplayer
