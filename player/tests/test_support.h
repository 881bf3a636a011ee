/*
 * Test helpers for reading rendered frames. Canvas owns a sentinel-filled pixel buffer and lends
 * it to the player as a Surface. Load and Render wrap MoviePlayer, and Alpha, Red, Green and Blue
 * split a pixel into its bytes.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/movie_player.h"
#include "swfgen/swfgen.h"

namespace axplayer::test {

// A frame buffer prefilled with a sentinel, so tests can tell untouched
// pixels from painted ones.
struct Canvas {
    // Its top byte is zero, so Alpha reads 0 for a pixel that was never painted.
    static constexpr uint32_t kSentinel = 0x00123456;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, kSentinel) {}
    // The stride passed is width, so rows are packed with no padding.
    Surface AsSurface() { return Surface{pixels.data(), width, height, width}; }
    // Row-major indexing with no bounds check: x must lie in [0, width) and y in [0, height).
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    int width, height;
    std::vector<uint32_t> pixels;
};

std::unique_ptr<MoviePlayer> Load(const swfgen::Movie& movie, bool compressed = false);
Canvas Render(MoviePlayer& player, int w, int h, bool opaque = false, int quality = 1);

// Pixels are packed with alpha in the top byte, then red, green and blue; 0xffff0000 is opaque
// red.
inline uint8_t Alpha(uint32_t p) { return uint8_t(p >> 24); }
inline uint8_t Red(uint32_t p) { return uint8_t(p >> 16); }
inline uint8_t Green(uint32_t p) { return uint8_t(p >> 8); }
inline uint8_t Blue(uint32_t p) { return uint8_t(p); }

} // namespace axplayer::test
