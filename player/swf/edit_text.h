#pragma once
// DefineEditText: a text field's box, flags, font, colour, layout, bound
// variable and initial text.
#include <cstdint>
#include <string>

#include "swf/swf_types.h"

namespace axplayer {

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

struct EditTextDef {
    Rect bounds;
    bool wordWrap = false, multiline = false, password = false, readOnly = false;
    bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
    bool hasFont = false;
    uint16_t fontId = 0;
    std::string fontClass;
    uint16_t fontHeight = 240; // twips
    Rgba color{0, 0, 0, 255};
    uint16_t maxLength = 0; // 0: no limit
    TextAlign align = TextAlign::Left;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0; // twips
    int16_t leading = 0;
    std::string variable;
    std::string initialText; // as written (UTF-8 from SWF 6 on)
};

// The reader is positioned after the character id.
EditTextDef ReadEditText(ByteReader& r);

} // namespace axplayer
