// Rasterizes the same filled paths with our rasterizer and with cairo, into
// 32-bit premultiplied surfaces of the same size, and prints the time ratio.
// Both fill with the non-zero rule and blend source-over; cairo is measured
// at its default anti-aliasing and at CAIRO_ANTIALIAS_BEST, whose coverage
// is the closest to ours (exact area, 256 levels).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "render/painter.h"
#include "render/rasterizer.h"

namespace {

constexpr int kSize = 512;

struct Path {
    std::vector<axplayer::Point> points;
    axplayer::Rgba color;
};

// Stars, blobs and thin slivers of varied size: what flattened shapes of a
// movie frame look like.
const std::vector<Path>& Paths() {
    static std::vector<Path> paths = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<Path> out;
        for (int i = 0; i < 300; ++i) {
            Path p;
            double cx = u(rng) * kSize, cy = u(rng) * kSize;
            double r = 4 + u(rng) * u(rng) * 160;
            int n = 5 + int(u(rng) * 60);
            bool star = i % 3 == 0;
            for (int k = 0; k < n; ++k) {
                double a = k * 2 * 3.14159265358979 / n;
                double rr = star && (k % 2) ? r * 0.45 : r * (0.8 + 0.2 * u(rng));
                p.points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) * (i % 5 == 0 ? 0.15 : 1)});
            }
            p.color = {uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), uint8_t(u(rng) * 255), uint8_t(i % 2 ? 255 : 180)};
            out.push_back(std::move(p));
        }
        return out;
    }();
    return paths;
}

void Ours(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0);
    axplayer::Surface s{pixels.data(), kSize, kSize, kSize};
    axplayer::Rasterizer r;
    for (auto _ : state) {
        for (const Path& p : Paths()) {
            r.Reset(kSize, kSize);
            const auto& pts = p.points;
            for (size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& b = pts[(i + 1) % pts.size()];
                r.AddLine(a.x, a.y, b.x, b.y);
            }
            axplayer::FillCells(r, s, axplayer::MakeSolidPaint(p.color, {}), axplayer::FillRule::NonZero, true);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

void Cairo(benchmark::State& state, cairo_antialias_t aa) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, aa);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (auto _ : state) {
        for (const Path& p : Paths()) {
            cairo_new_path(cr);
            cairo_move_to(cr, p.points[0].x, p.points[0].y);
            for (size_t i = 1; i < p.points.size(); ++i) cairo_line_to(cr, p.points[i].x, p.points[i].y);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0, p.color.a / 255.0);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cairo, default_aa, CAIRO_ANTIALIAS_DEFAULT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cairo, best_aa, CAIRO_ANTIALIAS_BEST)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The two images must agree, or the ratio means nothing.
    {
        std::vector<uint32_t> ours(size_t(kSize) * kSize, 0);
        axplayer::Surface s{ours.data(), kSize, kSize, kSize};
        axplayer::Rasterizer r;
        for (const Path& p : Paths()) {
            r.Reset(kSize, kSize);
            for (size_t i = 0; i < p.points.size(); ++i) {
                const auto& a = p.points[i];
                const auto& b = p.points[(i + 1) % p.points.size()];
                r.AddLine(a.x, a.y, b.x, b.y);
            }
            axplayer::FillCells(r, s, axplayer::MakeSolidPaint(p.color, {}), axplayer::FillRule::NonZero, true);
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        for (const Path& p : Paths()) {
            cairo_move_to(cr, p.points[0].x, p.points[0].y);
            for (size_t i = 1; i < p.points.size(); ++i) cairo_line_to(cr, p.points[i].x, p.points[i].y);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, p.color.r / 255.0, p.color.g / 255.0, p.color.b / 255.0, p.color.a / 255.0);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        double sum = 0;
        int worst = 0;
        size_t off = 0;
        for (int y = 0; y < kSize; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            for (int x = 0; x < kSize; ++x) {
                for (int sh = 0; sh < 32; sh += 8) {
                    int d = std::abs(int((row[x] >> sh) & 0xff) - int((ours[size_t(y) * kSize + x] >> sh) & 0xff));
                    sum += d;
                    worst = std::max(worst, d);
                    off += d > 8;
                }
            }
        }
        std::printf("\nimage check against cairo (best AA): mean channel difference %.3f, max %d, %zu channels differ "
                    "by more than 8\n",
                    sum / (double(kSize) * kSize * 4), worst, off);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    auto& t = reporter.times;
    if (t.count("Ours") && t.count("Cairo/default_aa") && t.count("Cairo/best_aa")) {
        std::printf("\n%zu paths, %dx%d surface\n", Paths().size(), kSize, kSize);
        std::printf("ours / cairo (default AA): %.2f\n", t["Ours"] / t["Cairo/default_aa"]);
        std::printf("ours / cairo (best AA):    %.2f\n", t["Ours"] / t["Cairo/best_aa"]);
    }
    benchmark::Shutdown();
    return 0;
}
