// The landing-edge search of the standing-on-windows movement over a desktop
// of 200 windows, against one pass over those 200 rectangles. Prints the ratio.
#include <benchmark/benchmark.h>

#include <random>

#include "desktop/movement_engine.h"
#include "ratio_reporter.h"

namespace {

constexpr int kWindows = 200;

// Overlapping windows of every size on a 1920 x 1080 desktop, topmost first,
// no menu open.
const std::vector<ax::DesktopWindow>& Desktop() {
    static const std::vector<ax::DesktopWindow> windows = [] {
        std::mt19937 random(7);
        std::vector<ax::DesktopWindow> w;
        for (int i = 0; i < kWindows; ++i) {
            const int width = 100 + int(random() % 900), height = 60 + int(random() % 600);
            const int left = int(random() % (1920 - width)), top = 40 + int(random() % (1040 - height));
            w.push_back({uintptr_t(i + 1), {left, top, left + width, top + height}, true, false});
        }
        return w;
    }();
    return windows;
}

// Falls from points along the top of the desktop, as a character would.
void BM_FindLandingEdge(benchmark::State& state) {
    const auto& windows = Desktop();
    int32_t x = 0;
    for (auto _ : state) {
        ax::Point p{x, 0};
        ax::FindLandingEdge(windows, 0, p, 1080);
        benchmark::DoNotOptimize(p);
        x = (x + 97) % 1920;
    }
}

// One pass: which windows hold the point.
void BM_OnePassOverTheRectangles(benchmark::State& state) {
    const auto& windows = Desktop();
    int32_t x = 0;
    for (auto _ : state) {
        int holding = 0;
        for (const auto& w : windows) holding += ax::Contains(w.rect, {x, 500});
        benchmark::DoNotOptimize(holding);
        x = (x + 97) % 1920;
    }
}

BENCHMARK(BM_FindLandingEdge);
BENCHMARK(BM_OnePassOverTheRectangles);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, "landing-edge search / one pass over 200 windows", "BM_FindLandingEdge",
                              "BM_OnePassOverTheRectangles");
}
