#pragma once
// DefineMorphShape and DefineMorphShape2: a start and an end shape with
// paired styles and edges, drawn at a ratio between them.
#include <cstdint>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/shape.h"

namespace axplayer {

struct MorphShapeDef {
    Rect startBounds, endBounds;
    std::vector<FillStyle> startFills, endFills; // paired by index
    std::vector<LineStyle> startLines, endLines;
    std::vector<Edge> startEdges, endEdges; // paired by index; styles from the start
    // The shape at `ratio` (0: start, 1: end). Edges whose pair is a line
    // and a curve morph as two curves.
    ShapeDef At(double ratio) const;
};

// `version` is 1 or 2; the reader is positioned after the character id.
MorphShapeDef ReadMorphShape(ByteReader& r, int version, MemoryBudget* budget = nullptr);

} // namespace axplayer
