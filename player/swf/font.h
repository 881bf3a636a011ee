#pragma once
// DefineFont 1-3 and DefineFontInfo 1-2: glyph outlines, the character code
// of each glyph and, where the font has a layout, advances and metrics.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/memory_budget.h"
#include "swf/shape.h"

namespace axplayer {

struct FontDef {
    uint16_t id = 0;
    std::string name;
    bool bold = false, italic = false;
    bool smallText = false;
    // Glyph outlines in font units; edges keep the fill sides as written.
    std::vector<ShapeDef> glyphs;
    std::vector<uint16_t> codes;              // UCS-2 code of each glyph (0 until DefineFontInfo gives them)
    std::vector<int16_t> advances;            // font units; empty without a layout
    int ascent = 0, descent = 0, leading = 0; // font units
    // The em square in font units: 1024, or 20480 for DefineFont3.
    double emUnits = 1024;

    // The glyph of a character code, or -1.
    int GlyphOf(uint32_t code) const;
    // Builds the code index; call after the codes change.
    void IndexCodes();

private:
    std::unordered_map<uint32_t, int> byCode_;
};

// The reader is positioned just after the font id. `version` is 1..3.
FontDef ReadFont(ByteReader& r, int version, MemoryBudget* budget = nullptr);
// DefineFontInfo (version 1) or DefineFontInfo2 (2) for `font`, the reader
// positioned after the font id.
void ReadFontInfo(ByteReader& r, int version, FontDef& font);

} // namespace axplayer
