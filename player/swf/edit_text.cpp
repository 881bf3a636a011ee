/*
 * Reads a DefineEditText body in file order: the bounds and two flag bytes, then only those
 * optional fields whose flags are set, and finally the variable name and the initial text.
 */
#include "swf/edit_text.h"

namespace axplayer {

EditTextDef ReadEditText(ByteReader& r) {
    EditTextDef e;
    e.bounds = ReadRect(r);
    uint8_t f1 = r.U8(), f2 = r.U8();
    bool hasText = f1 & 0x80;
    e.wordWrap = f1 & 0x40;
    e.multiline = f1 & 0x20;
    e.password = f1 & 0x10;
    e.readOnly = f1 & 0x08;
    bool hasColor = f1 & 0x04, hasMaxLength = f1 & 0x02;
    e.hasFont = f1 & 0x01;
    bool hasFontClass = f2 & 0x80;
    e.autoSize = f2 & 0x40;
    bool hasLayout = f2 & 0x20;
    e.noSelect = f2 & 0x10;
    e.border = f2 & 0x08;
    e.html = f2 & 0x02;
    e.useOutlines = f2 & 0x01;
    if (e.hasFont) e.fontId = r.U16();
    if (hasFontClass) e.fontClass = r.CString();
    // The height follows either a font id or a font class; without both it stays 240.
    if (e.hasFont || hasFontClass) e.fontHeight = r.U16();
    if (hasColor) e.color = ReadRgba(r);
    if (hasMaxLength) e.maxLength = r.U16();
    if (hasLayout) {
        uint8_t align = r.U8();
        // Alignment values above 3 fall back to Left.
        e.align = align <= 3 ? TextAlign(align) : TextAlign::Left;
        e.leftMargin = r.U16();
        e.rightMargin = r.U16();
        e.indent = r.U16();
        e.leading = r.S16();
    }
    // The variable name is always read, even when it is empty.
    e.variable = r.CString();
    if (hasText) e.initialText = r.CString();
    return e;
}

} // namespace axplayer
