/*
 * Reads DefineFont 1 to 3 and DefineFontInfo 1 and 2 into a FontDef. ReadGlyphs splits an offset
 * table into one byte slice per glyph and parses each as edges only, charging the memory budget
 * for the glyph vector before resizing it. DefineFont2 and 3 follow the glyphs with a code table
 * and an optional layout. DefineFont1 has no codes; a later ReadFontInfo supplies one for each
 * glyph already read. After any change to the codes, IndexCodes must run, because GlyphOf looks
 * codes up in the index it builds.
 */
#include "swf/font.h"

namespace axplayer {

namespace {

// Glyph shapes: an offset table (16- or 32-bit entries, counted from the
// table's start) followed by the outlines, ending where `shapesEnd` says.
void ReadGlyphs(std::span<const uint8_t> table, size_t count, bool wideOffsets, size_t shapesEnd, FontDef& font,
                const std::string& where, MemoryBudget* budget) {
    ByteReader offsets(table, where);
    std::vector<size_t> starts(count);
    // Each offset is read as 16 or 32 bits; a table cut short makes the reader fail.
    for (size_t i = 0; i < count; ++i) starts[i] = wideOffsets ? offsets.U32() : offsets.U16();
    // No glyph may start inside the offset table: three 16-bit offsets take 6 bytes, so the first
    // glyph must start at 6 or later.
    size_t tableSize = count * (wideOffsets ? 4 : 2);
    if (shapesEnd > table.size()) offsets.Fail("glyph shapes end past the tag");
    if (budget && !budget->Take(count * sizeof(ShapeDef)))
        offsets.Fail("memory budget exceeded by " + std::to_string(count) + " glyphs");
    font.glyphs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Each glyph ends where the next one starts, and the last one ends at shapesEnd.
        size_t begin = starts[i], end = i + 1 < count ? starts[i + 1] : shapesEnd;
        // Offsets must not decrease and must stay inside the shape area.
        if (begin < tableSize || begin > end || end > shapesEnd)
            offsets.Fail("glyph " + std::to_string(i) + " has offset " + std::to_string(begin) + ", outside its table");
        ByteReader g(table.subspan(begin, end - begin), where + " glyph " + std::to_string(i));
        // A zero-length glyph keeps an empty ShapeDef.
        if (g.AtEnd()) continue;
        ReadShapeRecords(g, 1, font.glyphs[i], ShapeRecords::EdgesOnly, budget);
    }
}

} // namespace

int FontDef::GlyphOf(uint32_t code) const {
    auto it = byCode_.find(code);
    return it == byCode_.end() ? -1 : it->second;
}

void FontDef::IndexCodes() {
    byCode_.clear();
    // emplace does not overwrite, so when two glyphs share a code, the lower glyph index wins.
    for (size_t i = 0; i < codes.size(); ++i) byCode_.emplace(codes[i], int(i));
}

FontDef ReadFont(ByteReader& r, int version, MemoryBudget* budget) {
    FontDef f;
    if (version == 1) {
        // The first offset tells the glyph count: the table ends where the first glyph begins.
        auto rest = r.Rest();
        if (rest.empty()) return f;
        ByteReader head(rest, r.Where());
        // The first offset is the table's own size: 8 means four glyphs. An odd size, or one past
        // the data, is rejected.
        size_t first = head.U16();
        if (first % 2 || first > rest.size()) head.Fail("glyph offset table of " + std::to_string(first) + " bytes");
        ReadGlyphs(rest, first / 2, false, rest.size(), f, r.Where(), budget);
        return f;
    }
    uint8_t flags = r.U8();
    bool hasLayout = flags & 0x80, wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
    f.smallText = flags & 0x20;
    f.italic = flags & 0x02;
    f.bold = flags & 0x01;
    r.U8(); // language
    size_t nameLength = r.U8();
    auto name = r.Bytes(nameLength);
    f.name.assign(name.begin(), name.end());
    while (!f.name.empty() && f.name.back() == 0) f.name.pop_back();
    size_t count = r.U16();
    // DefineFont3 uses a 20480-unit em; the other versions keep 1024.
    if (version == 3) f.emUnits = 20480;
    auto table = r.Rest();
    ByteReader t(table, r.Where());
    t.Skip(count * (wideOffsets ? 4 : 2));
    // The code table offset follows the glyph offsets and has the same width.
    size_t codeTable = wideOffsets ? t.U32() : t.U16();
    // With no glyphs, the font keeps only its name and flags.
    if (count == 0) return f; // a device font: the name and flags are all
    // The code table offset serves as the end of the shapes, so the glyphs end where the codes
    // begin.
    ReadGlyphs(table, count, wideOffsets, codeTable, f, r.Where(), budget);
    if (codeTable > table.size()) t.Fail("code table offset " + std::to_string(codeTable) + " past the tag");
    ByteReader codes(table.subspan(codeTable), r.Where());
    f.codes.resize(count);
    for (auto& c : f.codes) c = wideCodes ? codes.U16() : codes.U8();
    f.IndexCodes();
    if (!hasLayout) return f;
    // The layout continues in the codes reader, right after the code table.
    f.ascent = codes.U16();
    f.descent = codes.U16();
    f.leading = codes.S16();
    f.advances.resize(count);
    for (auto& a : f.advances) a = codes.S16();
    // Glyph bounds and kerning are not used for layout here.
    return f;
}

void ReadFontInfo(ByteReader& r, int version, FontDef& font) {
    size_t nameLength = r.U8();
    auto name = r.Bytes(nameLength);
    font.name.assign(name.begin(), name.end());
    while (!font.name.empty() && font.name.back() == 0) font.name.pop_back();
    uint8_t flags = r.U8();
    font.smallText = flags & 0x20;
    // The bit positions here differ from those in DefineFont2's flag byte, where italic is 0x02
    // and bold is 0x01.
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    // DefineFontInfo2 always has 16-bit codes; version 1 chooses with bit 0.
    bool wideCodes = version == 2 || (flags & 0x01);
    if (version == 2) r.U8(); // language
    // Takes one code per glyph already read, so the font must have been read first.
    font.codes.resize(font.glyphs.size());
    for (auto& c : font.codes) c = wideCodes ? r.U16() : r.U8();
    font.IndexCodes();
}

} // namespace axplayer
