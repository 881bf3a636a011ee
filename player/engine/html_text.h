#pragma once
// The HTML subset text fields accept: b, i, u, font (face, size, color),
// p (align), br, a (href), textformat (leftmargin, rightmargin, indent,
// blockindent, leading) and the common entities. Text becomes characters
// with a format each.
#include <cstdint>
#include <string>
#include <vector>

#include "swf/edit_text.h"

namespace axplayer {

struct TextFormat {
    std::string face;
    double size = 240; // twips
    Rgba color{0, 0, 0, 255};
    bool bold = false, italic = false, underline = false;
    std::string url;
    // Paragraph properties: a paragraph takes those of its first character.
    TextAlign align = TextAlign::Left;
    double leftMargin = 0, rightMargin = 0, indent = 0, blockIndent = 0, leading = 0; // twips
    bool operator==(const TextFormat&) const = default;
};

struct StyledText {
    std::u32string chars;           // '\r' ends a paragraph
    std::vector<uint16_t> formatOf; // index into formats, per character
    std::vector<TextFormat> formats;
    uint16_t Intern(const TextFormat& f);
    void Append(std::u32string_view s, const TextFormat& f);
};

std::u32string Utf8ToCodePoints(const std::string& s);
std::string CodePointsToUtf8(std::u32string_view s);

// Unknown tags are dropped, their text kept.
StyledText ParseHtml(const std::string& html, const TextFormat& base);
// The text as the htmlText property gives it back.
std::string ToHtml(const StyledText& text);

} // namespace axplayer
