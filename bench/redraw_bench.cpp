// Draws a frame of the example character, first as a new player draws it
// (nothing cached) and then again unchanged, and prints the ratio of the
// second drawing's time to the first's.
#include <benchmark/benchmark.h>

#include <memory>

#include "character_movie.h"
#include "engine/movie_player.h"
#include "ratio_reporter.h"

namespace {

constexpr int kWidth = 400, kHeight = 400;

std::unique_ptr<axplayer::MoviePlayer> StartedPlayer() {
    static const std::vector<uint8_t> movie = axexamples::BuildCharacterMovie();
    auto player = axplayer::MoviePlayer::Load(movie);
    player->Tick();
    return player;
}

void FirstDraw(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        auto player = StartedPlayer();
        std::fill(pixels.begin(), pixels.end(), 0);
        state.ResumeTiming();
        player->Render({pixels.data(), kWidth, kHeight, kWidth}, false, 1);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void UnchangedRedraw(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    auto player = StartedPlayer();
    player->Render({pixels.data(), kWidth, kHeight, kWidth}, false, 1);
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0);
        player->Render({pixels.data(), kWidth, kHeight, kWidth}, false, 1);
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK(FirstDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnchangedRedraw)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunRatioBenchmarks(argc, argv, "unchanged redraw / first draw", "UnchangedRedraw", "FirstDraw");
}
