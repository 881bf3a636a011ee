/*
 * Maps a script string between its stored bytes and the units that scripts count. The constructor
 * decodes the text once into UTF-16 units and records the byte offset of each unit. Before SWF 6,
 * and for any byte that is not valid UTF-8, each byte is one unit. Slice and MapCase then copy the
 * original bytes through those offsets and re-encode only a split surrogate half or a unit whose
 * case changed. AppendUtf8 and Utf8 encode code points back into UTF-8, and FromCode builds one
 * character from a numeric code.
 */
#include "avm1/script_chars.h"

namespace axplayer::avm1 {

namespace {

// The code point of the UTF-8 sequence at `at` and its length; 0 when the
// bytes there are not a valid, shortest sequence.
size_t DecodeUtf8(const std::string& s, size_t at, uint32_t& code) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(at);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4; a continuation byte or 0xF8 and above gives 0.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    static const uint32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // These are the smallest code points each length may carry. C0 80 decodes to 0 in two bytes,
    // which is below 0x80, so it is rejected as overlong.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    code = b & kLeadMask[n];
    for (size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    if (code < kMinimum[n] || code > 0x10FFFF) return 0;
    return n;
}

// Letters with a one-to-one case pair: Latin-1, Latin Extended-A, Greek
// and Cyrillic. `step` 2: the pairs alternate upper, lower from `first`.
struct CaseRange {
    char16_t first, last; // upper-case letters
    char16_t delta;       // lower minus upper
    char16_t step;
};
// Each entry names the upper-case side. In {0x100, 0x136, 1, 2}, the letters 0x100, 0x102 and so
// on pair with 0x101, 0x103; Cyrillic 0x400 pairs with 0x450 (delta 80).
constexpr CaseRange kCaseRanges[] = {
    {0x41, 0x5A, 32, 1},   {0xC0, 0xD6, 32, 1},   {0xD8, 0xDE, 32, 1},   {0x100, 0x136, 1, 2},
    {0x139, 0x147, 1, 2},  {0x14A, 0x176, 1, 2},  {0x179, 0x17D, 1, 2},  {0x391, 0x3A1, 32, 1},
    {0x3A3, 0x3AB, 32, 1}, {0x410, 0x42F, 32, 1}, {0x400, 0x40F, 80, 1},
};

char16_t MapUnit(char16_t c, bool upper, bool asciiOnly) {
    if (asciiOnly) {
        if (upper && c >= 'a' && c <= 'z') return char16_t(c - 32);
        if (!upper && c >= 'A' && c <= 'Z') return char16_t(c + 32);
        return c;
    }
    // These pairs fit no range. 0xFF upper-cases to 0x178, and final sigma 0x3C2 upper-cases to
    // 0x3A3, which lower-cases to 0x3C3, not back to 0x3C2.
    if (upper && c == 0xFF) return 0x178;
    if (upper && c == 0x3C2) return 0x3A3; // final sigma
    if (!upper && c == 0x178) return 0xFF;
    for (const CaseRange& r : kCaseRanges) {
        // For upper-casing, a range is matched on its lower-case side, shifted by delta. The step
        // test keeps step-2 ranges from catching upper letters: 0x101 maps to 0x100, but 0x102
        // lies an odd distance from 0x101 and stays as it is.
        char16_t from = upper ? char16_t(r.first + r.delta) : r.first;
        char16_t to = upper ? char16_t(r.last + r.delta) : r.last;
        if (c >= from && c <= to && (c - from) % r.step == 0)
            return upper ? char16_t(c - r.delta) : char16_t(c + r.delta);
    }
    return c;
}

} // namespace

// Example: 0xE9 is below 0x800, so it becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

ScriptChars::ScriptChars(const std::string& text, int swfVersion) : text_(text), utf8_(swfVersion >= 6) {
    units_.reserve(text.size());
    offsets_.reserve(text.size() + 1);
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        // Before SWF 6 decoding is skipped, so the fallback below turns every byte into one unit.
        size_t n = utf8_ ? DecodeUtf8(text, at, code) : 0;
        if (n == 0) {
            // A byte of its own: the text before SWF 6, or a byte that is not UTF-8.
            n = 1;
            code = static_cast<unsigned char>(text[at]);
        }
        // A code point above 0xFFFF becomes a surrogate pair whose halves both get the sequence's
        // offset, pushed here and again below. U+1F600 gives 0xD83D 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units_ += char16_t(0xD800 | code >> 10);
            units_ += char16_t(0xDC00 | (code & 0x3FF));
            offsets_.push_back(uint32_t(at));
        } else {
            units_ += char16_t(code);
        }
        offsets_.push_back(uint32_t(at));
        at += n;
    }
    // The closing offset lets offsets_[size()] stand for the end of the text in Slice and MapCase.
    offsets_.push_back(uint32_t(text.size()));
}

std::string ScriptChars::Slice(size_t begin, size_t end) const {
    std::string out;
    if (begin >= end) return out;
    // A cut through a surrogate pair keeps the half inside on its own.
    std::string head, tail;
    // A begin on a second half re-encodes that half alone and steps past it. An end that splits a
    // pair re-encodes its first half as the tail and pulls end back. The end > begin test stops
    // both cuts from taking the same lone unit.
    if (SecondHalf(begin)) head = Utf8(units_.substr(begin++, 1));
    if (end < units_.size() && SecondHalf(end) && end > begin) tail = Utf8(units_.substr(--end, 1));
    out = head;
    // Whole units between the cuts keep their original bytes, copied through their offsets.
    if (end > begin) out.append(text_, offsets_[begin], offsets_[end] - offsets_[begin]);
    return out + tail;
}

std::string ScriptChars::MapCase(bool upper) const {
    std::string out;
    out.reserve(text_.size());
    for (size_t i = 0; i < units_.size(); ++i) {
        // A surrogate pair has no case here: its bytes are kept.
        // Nor has a byte that is not UTF-8.
        size_t next = i + 1 < units_.size() && SecondHalf(i + 1) ? i + 2 : i + 1;
        // A unit of 0x80 or above that took a single byte was never decoded, so its case is left
        // alone.
        bool stray = units_[i] >= 0x80 && offsets_[next] - offsets_[i] == 1;
        char16_t mapped = next == i + 1 && !stray ? MapUnit(units_[i], upper, !utf8_) : units_[i];
        // Only a unit whose case changed is re-encoded; every other unit keeps its exact bytes.
        if (mapped != units_[i])
            AppendUtf8(out, mapped);
        else
            out.append(text_, offsets_[i], offsets_[next] - offsets_[i]);
        // The loop's ++i then lands on next, so a pair is handled in one step.
        i = next - 1;
    }
    return out;
}

std::string ScriptChars::FromCode(uint32_t code, int swfVersion, bool multiByte) {
    std::string out;
    // From SWF 6 on only the low 16 bits count, and a zero unit yields an empty string: 0x10041
    // gives "A".
    if (swfVersion >= 6) {
        if (code & 0xFFFF) AppendUtf8(out, code & 0xFFFF);
    } else if (multiByte && (code & 0xFFFF) > 0xFF) {
        // A double-byte code above 0xFF is written as its high byte, then its low byte; otherwise
        // only the low byte is written, and a zero byte gives an empty string.
        out += char((code >> 8) & 0xFF);
        out += char(code & 0xFF);
    } else if (code & 0xFF) {
        out += char(code & 0xFF);
    }
    return out;
}

std::string ScriptChars::Utf8(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        // Only a high surrogate directly followed by a low one is joined; AppendUtf8 writes a lone
        // half as a three-byte sequence.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace axplayer::avm1
