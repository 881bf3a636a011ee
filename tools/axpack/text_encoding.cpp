/*
 * Converts text between UTF-8 and Windows-1252. Utf8ToAnsi decodes one UTF-8 sequence at a time.
 * It keeps code points below 0x80, and those from 0xA0 to 0xFF, as the byte of the same value. It
 * looks the rest up in kHighControls, where the index plus 0x80 is the byte, and any other code
 * point throws. AnsiToUtf8 runs each byte back through the same table, so the two directions agree
 * on every byte.
 */
#include "text_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/error.h"

namespace ax::axpack {
namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, as Windows does, so
// every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t FromAnsi(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b; }

// Three bytes at most are enough, since FromAnsi never returns a code point above U+2122.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t lead = uint8_t(utf8[i]);
        // The top bits of the lead byte give the sequence length; a continuation byte, or 0xF8 and
        // above, gives 0 and is refused.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) throw Error("the text is not valid UTF-8");
        // Masking with 0x7F >> length keeps the lead byte's payload bits: ü is C3 BC, C3 & 0x1F is
        // 3, and (3 << 6) | 0x3C is 0xFC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            uint8_t next = uint8_t(utf8[i + k]);
            if ((next >> 6) != 2) throw Error("the text is not valid UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        i += length;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        size_t k = 0;
        while (k < kHighControls.size() && kHighControls[k] != c) ++k;
        if (k == kHighControls.size()) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            throw Error(std::string("the character ") + code + " has no form in the Windows-1252 code page");
        }
        out += char(0x80 + k);
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    for (char ch : ansi) AppendUtf8(out, FromAnsi(uint8_t(ch)));
    return out;
}

} // namespace ax::axpack
