// Rasterizes the same scenes with our rasterizer and with cairo, into 32-bit
// premultiplied surfaces of the same size, and prints each time ratio:
//   paths     separate filled stars, blobs and slivers, source-over
//   abutting  a tessellation of many fills that share every edge (ours in
//             one compound sweep per style group; cairo fills each cell)
//   strokes   thick polylines with round joins and caps
// cairo runs at its default anti-aliasing. The paths scene is also checked
// against cairo's best anti-aliasing, whose coverage is the closest to ours.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "ratio_reporter.h"
#include "render/painter.h"
#include "render/rasterizer.h"
#include "render/stroker.h"
#include "render/style_mixer.h"

namespace {

using axplayer::Point;
// Every scene is generated in coordinates of this square surface, though shapes may spill past its
// edges.
constexpr int kSize = 512;

// A closed polygon in the paths scene, or an open polyline in the strokes scene, with its colour.
struct Path {
    std::vector<Point> points;
    axplayer::Rgba color;
};

// Stars, blobs and thin slivers of varied size: what flattened shapes of a
// movie frame look like.
const std::vector<Path>& Paths() {
    // Built once with seed 7, so both renderers and every run draw the same 300 shapes.
    static std::vector<Path> paths = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<Path> out;
        for (int i = 0; i < 300; ++i) {
            Path p;
            double cx = u(rng) * kSize, cy = u(rng) * kSize;
            // The product of two uniforms skews radii small: u values of 0.5 and 0.5 give 4 + 0.25
            // × 160 = 44, and only rarely does r near 164.
            double r = 4 + u(rng) * u(rng) * 160;
            // 5 to 64 vertices.
            int n = 5 + int(u(rng) * 60);
            // In stars every odd vertex is pulled in to 45% of the radius; other vertices lie at
            // 80% to 100% of it.
            bool star = i % 3 == 0;
            for (int k = 0; k < n; ++k) {
                double a = k * 2 * 3.14159265358979 / n;
                double rr = star && (k % 2) ? r * 0.45 : r * (0.8 + 0.2 * u(rng));
                // Every fifth path is squashed to 15% of its height, making the slivers; path 0 is
                // both a star and a sliver.
                p.points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) * (i % 5 == 0 ? 0.15 : 1)});
            }
            // Odd paths are opaque, even ones have alpha 180, so source-over blends partly
            // transparent fills.
            p.color = {uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), uint8_t(i % 2 ? 255 : 180)};
            out.push_back(std::move(p));
        }
        return out;
    }();
    return paths;
}

// A 24 x 24 grid of jittered quads covering the surface, each its own
// opaque colour: every inner edge is shared by two fills.
struct Tessellation {
    // Corners are stored row by row: Corner(i, j) reads grid[j × 25 + i], so Corner(2, 1) is
    // grid[27].
    static constexpr int kCells = 24;
    std::vector<Point> grid; // (kCells + 1)^2 corners
    std::vector<axplayer::Rgba> colors;
    Point Corner(int i, int j) const { return grid[size_t(j) * (kCells + 1) + i]; }
};

const Tessellation& Cells() {
    // Seed 11; border corners stay on the grid lines so the cells cover the surface exactly.
    static Tessellation t = [] {
        Tessellation t;
        std::mt19937 rng(11);
        // With a step of 512 / 24 ≈ 21.3 px, inner corners move up to ±7.5 px, so neighbouring
        // corners along a row or column stay at least 0.3 of a step apart.
        std::uniform_real_distribution<double> u(-0.35, 0.35);
        double step = double(kSize) / Tessellation::kCells;
        for (int j = 0; j <= Tessellation::kCells; ++j)
            for (int i = 0; i <= Tessellation::kCells; ++i) {
                bool border = i == 0 || j == 0 || i == Tessellation::kCells || j == Tessellation::kCells;
                t.grid.push_back({(i + (border ? 0 : u(rng))) * step, (j + (border ? 0 : u(rng))) * step});
            }
        for (int k = 0; k < Tessellation::kCells * Tessellation::kCells; ++k)
            t.colors.push_back({uint8_t(k * 37), uint8_t(k * 91), uint8_t(k * 53), 255});
        return t;
    }();
    return t;
}

// Zigzag polylines 4 to 14 px wide.
const std::vector<Path>& Strokes() {
    // Seed 5: 60 polylines of 12 points, each step moving up to ±40 px on each axis, so a line may
    // leave the surface.
    static std::vector<Path> strokes = [] {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<Path> out;
        for (int i = 0; i < 60; ++i) {
            Path p;
            double x = u(rng) * kSize, y = u(rng) * kSize;
            for (int k = 0; k < 12; ++k) {
                p.points.push_back({x, y});
                x += (u(rng) - 0.5) * 80;
                y += (u(rng) - 0.5) * 80;
            }
            p.color = {uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), 255};
            out.push_back(std::move(p));
        }
        return out;
    }();
    return strokes;
}

// Cycles through 4, 6, 8, 10, 12 and 14 px; ours is given half of it, cairo the full width.
double StrokeWidth(size_t i) { return 4 + double(i % 6) * 2; }

// The rasterizer is static, so one instance is reset and reused for every path and every
// iteration.
void DrawPathsOurs(std::vector<uint32_t>& pixels) {
    axplayer::Surface s{pixels.data(), kSize, kSize, kSize};
    static axplayer::Rasterizer r;
    for (const Path& p : Paths()) {
        r.Reset(kSize, kSize);
        const auto& pts = p.points;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            // The modulo wraps the last point back to the first, closing the polygon.
            const auto& b = pts[(i + 1) % pts.size()];
            r.AddLine(a.x, a.y, b.x, b.y);
        }
        axplayer::FillCells(r, s, axplayer::MakeSolidPaint(p.color, {}), axplayer::FillRule::NonZero, true);
    }
}

// cairo's fill rule is set by the caller, winding, matching the NonZero rule used by ours.
void DrawPathsCairo(cairo_t* cr) {
    for (const Path& p : Paths()) {
        cairo_new_path(cr);
        cairo_move_to(cr, p.points[0].x, p.points[0].y);
        for (size_t i = 1; i < p.points.size(); ++i) cairo_line_to(cr, p.points[i].x, p.points[i].y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0, p.color.a / 255.0);
        cairo_fill(cr);
    }
}

// All 576 cells go into one rasterizer pass with two styles per edge; the paints are built on the
// first call only.
void DrawCellsOurs(std::vector<uint32_t>& pixels) {
    const Tessellation& t = Cells();
    constexpr int n = Tessellation::kCells;
    static axplayer::Rasterizer r;
    static axplayer::StyleMixer mixer;
    static std::vector<axplayer::Paint> paints;
    if (paints.empty())
        for (const auto& c : t.colors) paints.push_back(axplayer::MakeSolidPaint(c, {}));
    r.Reset(kSize, kSize);
    // Each edge once, with the cells on either side as its two styles.
    auto cell = [](int i, int j) -> uint32_t {
        // Cells are numbered from 1, as j × 24 + i + 1 (cell(0, 0) is 1, cell(23, 23) is 576); 0
        // stands for outside the grid.
        return i < 0 || j < 0 || i >= n || j >= n ? 0 : uint32_t(j * n + i + 1);
    };
    // 25 rows of 24 horizontal edges; on the top and bottom rows one side is style 0.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i < n; ++i) { // horizontal edge, left to right: the cell above is on its left
            r.SetStyles(cell(i, j - 1), cell(i, j));
            Point a = t.Corner(i, j), b = t.Corner(i + 1, j);
            r.AddLine(a.x, a.y, b.x, b.y);
        }
    // With the 600 horizontal edges this adds 600 vertical ones, 1200 lines in all, against the
    // 2304 cairo draws.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) { // vertical edge, top to bottom: the cell east of it is its left style
            r.SetStyles(cell(i, j), cell(i - 1, j));
            Point a = t.Corner(i, j), b = t.Corner(i, j + 1);
            r.AddLine(a.x, a.y, b.x, b.y);
        }
    mixer.Fill(r, axplayer::Surface{pixels.data(), kSize, kSize, kSize}, paints, 1, axplayer::FillRule::EvenOdd, true);
}

// Fills each quad on its own, so every inner edge is rasterized twice.
void DrawCellsCairo(cairo_t* cr) {
    const Tessellation& t = Cells();
    constexpr int n = Tessellation::kCells;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Point c[4] = {t.Corner(i, j), t.Corner(i + 1, j), t.Corner(i + 1, j + 1), t.Corner(i, j + 1)};
            cairo_new_path(cr);
            cairo_move_to(cr, c[0].x, c[0].y);
            for (int k = 1; k < 4; ++k) cairo_line_to(cr, c[k].x, c[k].y);
            cairo_close_path(cr);
            const auto& col = t.colors[size_t(j) * n + i];
            cairo_set_source_rgb(cr, col.r / 255.0, col.g / 255.0, col.b / 255.0);
            cairo_fill(cr);
        }
}

// The stroker feeds the same static rasterizer, which is reset before each polyline.
void DrawStrokesOurs(std::vector<uint32_t>& pixels) {
    axplayer::Surface s{pixels.data(), kSize, kSize, kSize};
    static axplayer::Rasterizer r;
    static axplayer::Stroker stroker(r);
    for (size_t i = 0; i < Strokes().size(); ++i) {
        const Path& p = Strokes()[i];
        r.Reset(kSize, kSize);
        std::vector<uint8_t> corners(p.points.size(), 1);
        stroker.Stroke(p.points, corners, false, {StrokeWidth(i) / 2});
        axplayer::FillCells(r, s, axplayer::MakeSolidPaint(p.color, {}), axplayer::FillRule::NonZero, true);
    }
}

void DrawStrokesCairo(cairo_t* cr) {
    // Round joins and caps, to match the stroker's.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (size_t i = 0; i < Strokes().size(); ++i) {
        const Path& p = Strokes()[i];
        cairo_new_path(cr);
        cairo_move_to(cr, p.points[0].x, p.points[0].y);
        for (size_t k = 1; k < p.points.size(); ++k) cairo_line_to(cr, p.points[k].x, p.points[k].y);
        cairo_set_line_width(cr, StrokeWidth(i));
        cairo_set_source_rgb(cr, p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0);
        cairo_stroke(cr);
    }
}

// The pixels are never cleared, so each iteration draws over the last one; DoNotOptimize keeps the
// drawing from being discarded.
template <void (*Draw)(std::vector<uint32_t>&)> void Ours(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0);
    for (auto _ : state) {
        Draw(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// One surface for all iterations; the winding rule matches ours.
template <void (*Draw)(cairo_t*)> void Cairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (auto _ : state) {
        Draw(cr);
        // Flushing inside the loop makes pending drawing count in the time.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The paths scene must look the same drawn both ways, or the ratio means
// nothing.
void CheckPathsAgainstCairo() {
    // A fresh, cleared buffer, so the comparison sees a single drawing of the scene.
    std::vector<uint32_t> ours(size_t(kSize) * kSize, 0);
    DrawPathsOurs(ours);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    // This context keeps cairo's default fill rule, which is winding.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    DrawPathsCairo(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    // Rows are addressed by cairo's stride, which may exceed 512 × 4 bytes.
    int stride = cairo_image_surface_get_stride(surface);
    double sum = 0;
    int worst = 0;
    size_t off = 0;
    for (int y = 0; y < kSize; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < kSize; ++x)
            for (int sh = 0; sh < 32; sh += 8) {
                int d = std::abs(int((row[x] >> sh) & 0xff) - int((ours[size_t(y) * kSize + x] >> sh) & 0xff));
                sum += d;
                worst = std::max(worst, d);
                off += d > 8;
            }
    }
    std::printf("\npaths against cairo (best AA): mean channel difference %.3f, max %d, %zu channels differ by more "
                "than 8\n",
                sum / (double(kSize) * kSize * 4), worst, off);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

// These names are the keys PrintRatio looks up.
BENCHMARK(Ours<DrawPathsOurs>)->Name("OursPaths")->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo<DrawPathsCairo>)->Name("CairoPaths")->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<DrawCellsOurs>)->Name("OursAbutting")->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo<DrawCellsCairo>)->Name("CairoAbutting")->Unit(benchmark::kMillisecond);
BENCHMARK(Ours<DrawStrokesOurs>)->Name("OursStrokes")->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo<DrawStrokesCairo>)->Name("CairoStrokes")->Unit(benchmark::kMillisecond);

// A main of its own, to print three ratios and run the comparison after the table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    CheckPathsAgainstCairo();
    // Prints 300 paths, 576 abutting cells and 60 strokes on 512x512.
    std::printf("%zu paths, %d abutting cells, %zu thick strokes on %dx%d\n", Paths().size(),
                Tessellation::kCells * Tessellation::kCells, Strokes().size(), kSize, kSize);
    // A ratio is printed only when both of its benchmarks ran, so a benchmark filter can drop it.
    reporter.PrintRatio("paths: ours / cairo", "OursPaths", "CairoPaths");
    reporter.PrintRatio("abutting fills: ours / cairo", "OursAbutting", "CairoAbutting");
    reporter.PrintRatio("thick strokes: ours / cairo", "OursStrokes", "CairoStrokes");
    benchmark::Shutdown();
    return 0;
}
