#pragma once
// Fills many styles from one compound sweep. Each style's spans add their
// colour, weighted by exact coverage, into a row of sums; the finished row
// is composited source-over once. Where fills share an edge their weights
// add up to exactly a full pixel, so no seam of partial alpha is left.
#include <cstdint>
#include <span>
#include <vector>

#include "render/painter.h"
#include "render/rasterizer.h"
#include "render/surface.h"

namespace axplayer {

class StyleMixer {
public:
    // Sweeps the rasterizer's styled cells onto the surface; style s is
    // painted with paints[s - firstStyle], styles outside are not drawn.
    void Fill(Rasterizer& raster, const Surface& surface, std::span<const Paint> paints, uint32_t firstStyle,
              FillRule rule, bool antiAlias);

    // The rasterizer's sink.
    void BeginRow(int y);
    void Run(uint32_t style, int x, int len, int weight);
    void EndRow(int y);

private:
    Surface surface_;
    std::span<const Paint> paints_;
    uint32_t firstStyle_ = 0;
    int y_ = 0;
    int minX_ = 0, maxX_ = 0;
    std::vector<uint32_t> sums_; // 4 per pixel: weight times a, r, g, b
    std::vector<uint32_t> shade_;
};

} // namespace axplayer
