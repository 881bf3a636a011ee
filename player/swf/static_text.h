#pragma once
// DefineText and DefineText2: runs of glyphs of embedded fonts, each run
// with its font, height, colour and position.
#include <cstdint>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/swf_types.h"

namespace axplayer {

struct GlyphEntry {
    uint32_t index = 0;
    int32_t advance = 0; // twips
};

struct TextRun {
    uint16_t fontId = 0;
    Rgba color;
    double x = 0, y = 0; // baseline start, twips
    uint16_t height = 0; // em size in twips
    std::vector<GlyphEntry> glyphs;
};

struct StaticTextDef {
    Rect bounds;
    Matrix matrix;
    std::vector<TextRun> runs;
};

// `version` 1 (DefineText, RGB colours) or 2 (DefineText2, RGBA); the
// reader is positioned after the character id.
StaticTextDef ReadStaticText(ByteReader& r, int version, MemoryBudget* budget = nullptr);

} // namespace axplayer
