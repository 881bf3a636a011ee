#pragma once
// Text drawn through the shape path: glyph outlines placed, scaled and
// coloured into one ShapeDef, so static text and fields with embedded fonts
// fill, cache and hit-test as shapes do.
#include <functional>

#include "swf/font.h"
#include "swf/static_text.h"

namespace axplayer {

class GlyphShapeBuilder {
public:
    // Appends glyph `glyph` of `font`, its em `height` twips tall, with its
    // origin (on the baseline) at (x, y), mapped through `m`.
    void Add(const FontDef& font, int glyph, double x, double y, double height, const Matrix& m, Rgba color);
    // The shape so far, with bounds given by the caller (the text's own).
    ShapeDef Take(const Rect& bounds);
    bool Empty() const { return shape_.edges.empty(); }

private:
    uint32_t FillOf(Rgba color);
    ShapeDef shape_;
};

// A DefineText's runs as one shape; glyphs of unknown fonts are left out
// and named in `problem`.
ShapeDef StaticTextShape(const StaticTextDef& text, const std::function<const FontDef*(uint16_t)>& fontOf,
                         std::string& problem);

} // namespace axplayer
