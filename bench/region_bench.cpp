// Building the window region from a frame's alpha against a baseline that
// only reads every pixel once. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "ratio_reporter.h"
#include "window/alpha_scan.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A character-like mask: a body, a head, two legs, anti-aliased edges and a
// few holes, over a transparent background.
std::vector<uint32_t> CharacterFrame() {
    std::vector<uint32_t> bits(size_t(kWidth) * kHeight, 0);
    auto inEllipse = [](double x, double y, double cx, double cy, double rx, double ry) {
        double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double body = inEllipse(x, y, 512, 420, 260, 200), head = inEllipse(x, y, 512, 170, 120, 100);
            double eye = inEllipse(x, y, 470, 160, 18, 14);
            bool leg = (y > 580 && y < 740) && ((x > 400 && x < 450) || (x > 574 && x < 624));
            double d = std::min(body, head);
            uint32_t alpha = d < 0.98 ? 255 : d < 1.02 ? 128 : leg ? 255 : 0;
            if (eye < 1) alpha = 0;
            bits[size_t(kHeight - 1 - y) * kWidth + size_t(x)] = alpha << 24 | (alpha ? 0x336699 : 0);
        }
    return bits;
}

const std::vector<uint32_t>& Frame() {
    static const std::vector<uint32_t> frame = CharacterFrame();
    return frame;
}

void BM_RegionFromAlpha(benchmark::State& state) {
    const auto& bits = Frame();
    for (auto _ : state) {
        auto region = ax::RegionFromAlpha(bits.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(region);
    }
}

// Reads each pixel once and counts the opaque ones.
void BM_ReadEveryPixelBaseline(benchmark::State& state) {
    const auto& bits = Frame();
    for (auto _ : state) {
        size_t opaque = 0;
        for (uint32_t px : bits) opaque += (px & 0xFF000000u) != 0;
        benchmark::DoNotOptimize(opaque);
    }
}

BENCHMARK(BM_RegionFromAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadEveryPixelBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, "region from alpha / read-every-pixel baseline", "BM_RegionFromAlpha",
                              "BM_ReadEveryPixelBaseline");
}
