/*
 * Converts between std::string and the fixed-width text fields of binary records (a
 * length-prefixed form and a zero-padded form), and adds ASCII lower-casing and line splitting.
 * Each writer zero-fills the whole field before copying, so stale bytes never survive behind the
 * new text.
 */
#include "base/ansi_text.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"

namespace ax {

std::string ReadShortString(std::span<const uint8_t> field) {
    if (field.empty()) return {};
    // The length byte is trusted only up to the bytes that follow it: a length byte of 200 in a
    // 10-byte field reads 9 bytes.
    size_t n = std::min<size_t>(field[0], field.size() - 1);
    return std::string(reinterpret_cast<const char*>(field.data() + 1), n);
}

void WriteShortString(std::span<uint8_t> field, std::string_view text) {
    size_t limit = std::min<size_t>(field.size() - 1, 255);
    if (field.empty() || text.size() > limit)
        throw Error("Text \"" + std::string(text) + "\" is longer than " + std::to_string(limit) + " bytes");
    std::fill(field.begin(), field.end(), uint8_t(0));
    field[0] = uint8_t(text.size());
    std::memcpy(field.data() + 1, text.data(), text.size());
}

std::string ReadZeroTerminated(std::span<const uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

void WriteZeroTerminated(std::span<uint8_t> field, std::string_view text) {
    if (text.size() > field.size()) throw Error("Text is longer than " + std::to_string(field.size()) + " bytes");
    std::fill(field.begin(), field.end(), uint8_t(0));
    std::memcpy(field.data(), text.data(), text.size());
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A CR directly followed by LF is one ending, so "a\r\nb" gives two lines; a trailing
        // ending adds no empty line, and an empty text gives no lines.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

} // namespace ax
