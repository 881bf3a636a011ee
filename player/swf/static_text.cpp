/*
 * Reads a DefineText or DefineText2 body into glyph runs. The bounds, matrix and the two bit
 * widths come first. Records then follow until a zero byte, and any font, colour, offset or height
 * a record sets carries into the records after it.
 */
#include "swf/static_text.h"

namespace axplayer {

StaticTextDef ReadStaticText(ByteReader& r, int version, MemoryBudget* budget) {
    StaticTextDef t;
    t.bounds = ReadRect(r);
    t.matrix = ReadMatrix(r);
    int glyphBits = r.U8(), advanceBits = r.U8();
    // These widths are passed to UB and SB, so anything above 32 bits is refused.
    if (glyphBits > 32 || advanceBits > 32)
        r.Fail("glyph fields of " + std::to_string(glyphBits) + " and " + std::to_string(advanceBits) + " bits");
    // Style settings carry over from one record to the next.
    TextRun style;
    for (;;) {
        uint8_t flags = r.U8();
        if (flags == 0) break;
        if (!(flags & 0x80)) r.Fail("text record of unknown type " + std::to_string(flags));
        if (flags & 0x08) style.fontId = r.U16();
        if (flags & 0x04) style.color = version >= 2 ? ReadRgba(r) : ReadRgb(r);
        if (flags & 0x01) style.x = r.S16();
        if (flags & 0x02) style.y = r.S16();
        // The height shares the font flag but is read after the offsets, following the record
        // layout.
        if (flags & 0x08) style.height = r.U16();
        size_t count = r.U8();
        TextRun run = style;
        run.glyphs.clear();
        if (budget && !budget->Take(count * sizeof(GlyphEntry) + sizeof(TextRun)))
            r.Fail("memory budget exceeded by text records");
        run.glyphs.resize(count);
        for (auto& g : run.glyphs) {
            g.index = r.UB(glyphBits);
            g.advance = r.SB(advanceBits);
            // The pen advances by each glyph, so a later record with no x offset starts where this
            // one ended.
            style.x += g.advance;
        }
        // Glyph entries are bit-packed, so the next record starts on a byte boundary.
        r.Align();
        t.runs.push_back(std::move(run));
    }
    return t;
}

} // namespace axplayer
