// swfgen's fonts, text, text fields and sounds.
#include <cmath>
#include <stdexcept>

#include "swfgen/encoding.h"
#include "swfgen/swfgen.h"

namespace axplayer::swfgen {

// Coordinates are divided by 20 here, and DefineFont multiplies them back by 20 only for version 3
// or above, so x = 1024 is kept as 51.2 and written as 1024 in DefineFont3 or as 51 in
// DefineFont2. Every glyph gets a single opaque black fill.
Font& Font::Glyph(char32_t code, const std::vector<std::vector<std::pair<double, double>>>& polygons, double advance) {
    Shape outline;
    int fill = outline.SolidFill({0, 0, 0, 255});
    for (const auto& polygon : polygons) {
        std::vector<std::pair<double, double>> scaled;
        for (auto [x, y] : polygon) scaled.push_back({x / 20, y / 20});
        outline.Polygon(scaled, fill);
    }
    glyphs_.push_back({code, outline, advance});
    return *this;
}

// Linear search that returns the first glyph with that code, so a later duplicate is never found;
// -1 when absent.
int Font::IndexOf(char32_t code) const {
    for (size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].code == code) return int(i);
    return -1;
}

// A missing glyph has advance 0.
double Font::AdvanceOf(char32_t code) const {
    int i = IndexOf(code);
    return i < 0 ? 0 : glyphs_[size_t(i)].advance;
}

uint16_t Movie::DefineFont(const Font& font, int version) {
    uint16_t id = nextId_++;
    double unit = version >= 3 ? 20 : 1;
    std::vector<std::vector<uint8_t>> shapes;
    for (const auto& g : font.glyphs_) {
        Shape scaled = g.outline;
        for (auto& r : scaled.records_) {
            r.x = int32_t(std::lround(r.x * unit));
            r.y = int32_t(std::lround(r.y * unit));
            r.cx = int32_t(std::lround(r.cx * unit));
            r.cy = int32_t(std::lround(r.cy * unit));
        }
        BitWriter w;
        scaled.EncodeShapeRecords(w, true);
        shapes.push_back(w.Data());
    }
    // Wide offsets: one U32 per glyph plus one for the code table, all counted from the start of
    // the table. Two glyphs of 10 and 14 bytes give offsets 12, 22 and a code table at 36.
    size_t tableSize = (font.glyphs_.size() + 1) * 4;
    BitWriter w;
    w.U16(id);
    w.U8(uint8_t(0x80 | 0x08 | 0x04 | (font.italic ? 0x02 : 0) |
                 (font.bold ? 0x01 : 0))); // layout, wide offsets and codes
    w.U8(1);                               // Latin
    w.U8(uint8_t(font.name.size()));
    for (char c : font.name) w.U8(uint8_t(c));
    w.U16(uint16_t(font.glyphs_.size()));
    size_t at = tableSize;
    for (const auto& s : shapes) {
        w.U32(uint32_t(at));
        at += s.size();
    }
    w.U32(uint32_t(at)); // code table
    for (const auto& s : shapes) w.Bytes(s);
    // Codes are cut to 16 bits.
    for (const auto& g : font.glyphs_) w.U16(uint16_t(g.code));
    // Ascent and descent are scaled by the same unit as the outlines but truncated rather than
    // rounded.
    w.U16(uint16_t(font.ascent * unit));
    w.U16(uint16_t(font.descent * unit));
    w.U16(0); // leading
    // Advances go through int16_t so negative values keep their two's-complement bits.
    for (const auto& g : font.glyphs_) w.U16(uint16_t(int16_t(std::lround(g.advance * unit))));
    // Every glyph bound is written as an empty rectangle.
    for (size_t i = 0; i < font.glyphs_.size(); ++i) WriteRect(w, 0, 0, 0, 0);
    w.U16(0); // no kerning
    Tag(version >= 3 ? 75 : 48, w.Data());
    return id;
}

uint16_t Movie::DefineText(const std::vector<TextLine>& lines, Matrix m, int version) {
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    // The text bounds always span the whole movie size.
    WriteRect(w, 0, Twips(width_), 0, Twips(height_));
    WriteMatrix(w, m);
    w.U8(16); // glyph index bits
    w.U8(16); // advance bits
    for (const TextLine& line : lines) {
        if (!line.font) throw std::invalid_argument("swfgen: text line without its font");
        // Every record sets all style flags, so font, colour, x, y and height are written again
        // for each line.
        w.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
        w.U16(line.fontId);
        // Alpha is written only for version 2 and above, which also selects DefineText2.
        WriteRgb(w, line.color, version >= 2);
        w.U16(uint16_t(Twips(line.x)));
        w.U16(uint16_t(Twips(line.y)));
        w.U16(uint16_t(Twips(line.heightPx)));
        w.U8(uint8_t(line.text.size()));
        for (char c : line.text) {
            // A character missing from the font falls back to glyph 0, which is then written with
            // advance 0.
            w.UB(16, uint32_t(std::max(0, line.font->IndexOf(char32_t(c)))));
            // Advances are read per 1024 units of em, so advance 512 at heightPx 20 gives 10
            // pixels before Twips.
            w.SB(16, Twips(line.font->AdvanceOf(char32_t(c)) * line.heightPx / 1024));
        }
        // Each record starts on a byte boundary.
        w.Align();
    }
    // A zero byte ends the record list.
    w.U8(0);
    Tag(version >= 2 ? 33 : 11, w.Data());
    return id;
}

uint16_t Movie::DefineEditText(const EditTextSpec& e) {
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    WriteRect(w, Twips(e.x), Twips(e.x + e.w), Twips(e.y), Twips(e.y + e.h));
    // A font id takes precedence, and the font class is used only when the id is 0; the size is
    // written only if one of them is present.
    bool hasFont = e.fontId != 0, hasClass = !hasFont && !e.fontClass.empty();
    // Text (0x80) and colour (0x04) are always flagged, so colour and text are always written.
    w.U8(uint8_t(0x80 | (e.wordWrap ? 0x40 : 0) | (e.multiline ? 0x20 : 0) | (e.password ? 0x10 : 0) |
                 (e.readOnly ? 0x08 : 0) | 0x04 | (e.maxLength ? 0x02 : 0) | (hasFont ? 0x01 : 0)));
    // The layout flag 0x20 is always set, so align, margins, indent and leading always follow.
    w.U8(uint8_t((hasClass ? 0x80 : 0) | (e.autoSize ? 0x40 : 0) | 0x20 | (e.border ? 0x08 : 0) | (e.html ? 0x02 : 0) |
                 (e.useOutlines ? 0x01 : 0)));
    if (hasFont) w.U16(e.fontId);
    if (hasClass) w.CString(e.fontClass);
    if (hasFont || hasClass) w.U16(uint16_t(Twips(e.sizePx)));
    WriteRgb(w, e.color, true);
    if (e.maxLength) w.U16(e.maxLength);
    w.U8(e.align);
    w.U16(uint16_t(Twips(e.leftMarginPx)));
    w.U16(uint16_t(Twips(e.rightMarginPx)));
    w.U16(uint16_t(Twips(e.indentPx)));
    // Leading may be negative, so it is cast through int16_t.
    w.U16(uint16_t(int16_t(Twips(e.leadingPx))));
    w.CString(e.variable);
    w.CString(e.text);
    Tag(37, w.Data());
    return id;
}

namespace {
// The 2-bit rate code: 5.5, 11, 22 or 44 kHz.
uint32_t RateCode(int rate) { return rate >= 44100 ? 3 : rate >= 22050 ? 2 : rate >= 11025 ? 1 : 0; }
} // namespace

uint16_t Movie::DefineSoundData(uint8_t format, int rate, bool sixteenBit, bool stereo, uint32_t sampleCount,
                                const std::vector<uint8_t>& data) {
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    w.UB(4, format);
    // Rates are rounded down to a step: 32000 gives code 2 (22 kHz), and anything below 11025
    // gives 0.
    w.UB(2, RateCode(rate));
    w.UB(1, sixteenBit);
    w.UB(1, stereo);
    w.U32(sampleCount);
    w.Bytes(data);
    Tag(14, w.Data());
    return id;
}

Timeline& Timeline::StartSound(uint16_t soundId, uint16_t loops, bool stop) {
    BitWriter w;
    w.U16(soundId);
    // 0x20 stops the sound; 0x04 marks a loop count, which is written only when it differs from 1.
    w.U8(uint8_t((stop ? 0x20 : 0) | (loops != 1 ? 0x04 : 0)));
    if (loops != 1) w.U16(loops);
    return Tag(15, w.Data());
}

Timeline& Timeline::SoundStreamHead(uint8_t format, int rate, bool sixteenBit, bool stereo, uint16_t samplesPerBlock,
                                    int version) {
    BitWriter w;
    for (int pass = 0; pass < 2; ++pass) { // the playback format, then the stream's
        w.UB(4, pass == 0 ? 0 : format);
        w.UB(2, RateCode(rate));
        w.UB(1, sixteenBit);
        w.UB(1, stereo);
    }
    w.U16(samplesPerBlock);
    // MP3 stream heads carry an extra 16-bit latency seek, here 0.
    if (format == 2) w.U16(0); // MP3 latency seek
    // Version 2 selects SoundStreamHead2 (45), and anything else selects 18.
    return Tag(version == 2 ? 45 : 18, w.Data());
}

// The block bytes go into the tag unchanged.
Timeline& Timeline::SoundStreamBlock(const std::vector<uint8_t>& data) { return Tag(19, data); }

} // namespace axplayer::swfgen
