/*
 * Turns "_hh" escapes into raw bytes, reads those bytes as UTF-8 into UTF-16 and converts the
 * result to ANSI through a function the caller supplies. IsDdeForm checks the "dde:" form of an
 * exec argument against the two published names.
 */
#include "commands/escaped_text.h"

#include "commands/fs_command_args.h"

namespace ax {
namespace {

std::u16string Utf8Bytes(std::string_view bytes) {
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        auto cont = [&](size_t k) { return i + k < bytes.size() ? uint8_t(bytes[i + k]) & 0x3F : 0; };
        // A three-byte lead takes its low four bits plus six bits from each following byte. A
        // two-byte lead works the same way, so C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A byte with
        // no lead pattern, or too near the end, is kept as its own value.
        if ((b & 0xF0) == 0xE0 && i + 2 < bytes.size()) {
            out += char16_t((b & 0x0F) << 12 | cont(1) << 6 | cont(2));
            i += 2;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < bytes.size()) {
            out += char16_t((b & 0x1F) << 6 | cont(1));
            i += 1;
        } else {
            out += char16_t(b);
        }
    }
    return out;
}

} // namespace

std::string DecodeEscapedText(std::string_view text, size_t start, const WideToAnsiFn& toAnsi) {
    // start is 1-based, and 0 or 1 both begin at 0. Start 3 copies the first two characters
    // unescaped, and a start past the end copies the whole text.
    const size_t from = start == 0 ? 0 : std::min(start - 1, text.size());
    std::string bytes(text.substr(0, from));
    for (size_t i = from; i < text.size(); ++i) {
        // An underscore in the last two places fails this test and is copied as a plain character.
        if (text[i] == '_' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            // A bad escape drops the partly decoded bytes and returns the input unchanged.
            if (high < 0 || low < 0) return std::string(text);
            bytes += char(high << 4 | low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return toAnsi(Utf8Bytes(bytes));
}

bool IsDdeForm(std::string_view text, const std::optional<std::pair<std::string, std::string>>& names) {
    if (Lower(text.substr(0, 4)) != "dde:" || !names) return false;
    std::string_view rest = text.substr(4);
    for (const std::string& name : {names->first, names->second}) {
        const std::string expected = name + ":";
        if (rest.substr(0, expected.size()) != expected) return false;
        rest.remove_prefix(expected.size());
    }
    rest = Trim(rest);
    // With nothing after the names, or no quote, the form holds. A quoted document needs its
    // closing quote and at least one character after it.
    if (rest.empty() || rest[0] != '"') return true;
    const size_t close = rest.find('"', 1);
    return close != std::string_view::npos && close + 1 < rest.size();
}

} // namespace ax
