/*
 * Holds the text readers for FSCommand arguments: comma fields, trimming, ASCII-only case folding
 * and one number scanner shared by ParseWholeNumber, LeadingNumber and ParseDecimal. ScanNumber
 * reads as long a prefix as it can and reports whether that prefix was the whole text. The strict
 * parsers reject any leftover, while LeadingNumber keeps whatever was read. ReadNumberArg tries a
 * literal first and then a movie variable's leading number.
 */
#include "commands/fs_command_args.h"

#include <algorithm>
#include <limits>

namespace ax {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

struct Scan {
    int64_t value = 0;
    bool digits = false;   // at least one digit was read
    bool complete = false; // the whole text was a number
};

// Reads as much of a number as the text holds, stopping before a value that
// would leave 32 bits.
Scan ScanNumber(std::string_view text) {
    Scan s;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The sign is read before the base prefix, so "-$10" gives -16.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Negatives may reach one further, so that -2147483648 is accepted.
    const int64_t limit =
        negative ? int64_t(std::numeric_limits<int32_t>::max()) + 1 : std::numeric_limits<int32_t>::max();
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) break;
        const int64_t next = s.value * base + d;
        // Hex numbers may spell the full 32 bits, as the runtime's library reads them.
        if (next > (base == 16 ? int64_t(0xFFFFFFFF) : limit)) {
            overflow = true;
            break;
        }
        s.value = next;
        s.digits = true;
    }
    // A hex value above the int32 range keeps its 32-bit pattern, so "$FFFFFFFF" gives -1.
    if (base == 16 && s.value > std::numeric_limits<int32_t>::max()) s.value = int64_t(int32_t(uint32_t(s.value)));
    if (negative) s.value = -s.value;
    // An overflow keeps the value read so far. For "3000000000" the scan stops at 300000000, which
    // LeadingNumber returns and ParseWholeNumber rejects.
    s.complete = s.digits && !overflow && i == text.size();
    return s;
}

} // namespace

std::string ArgField(std::string_view text, int n) {
    if (text.empty()) return {};
    size_t start = 0;
    // For "a,b" with n = 3, field 2 has no comma after it, so the loop returns "b". An n of 0 or
    // less gives the first field.
    for (int field = 1;; ++field) {
        const size_t comma = text.find(',', start);
        if (field >= n || comma == std::string_view::npos)
            return std::string(
                text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        start = comma + 1;
    }
}

std::string_view AfterFirstComma(std::string_view text) {
    const size_t comma = text.find(',');
    return comma == std::string_view::npos ? text : text.substr(comma + 1);
}

std::string_view Trim(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && uint8_t(text[a]) <= ' ') ++a;
    while (b > a && uint8_t(text[b - 1]) <= ' ') --b;
    return text.substr(a, b - a);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string CompactWord(std::string_view text) {
    std::string out;
    for (char c : Lower(text))
        if (c != ' ' && c != '_') out += c;
    return out;
}

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    const Scan s = ScanNumber(text);
    if (!s.complete) return std::nullopt;
    return int32_t(s.value);
}

int32_t LeadingNumber(std::string_view text) { return int32_t(ScanNumber(text).value); }

int32_t ReadNumberArg(std::string_view field, const VariableReader& getVariable) {
    if (auto n = ParseWholeNumber(field)) return *n;
    std::optional<std::string> value = getVariable ? getVariable(std::string(field)) : std::nullopt;
    // With no reader, no answer or no leading number, the result is 0.
    return LeadingNumber(value ? *value : "0");
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
    // Only digits may follow the blanks and signs, so hex such as "0x10" is rejected before
    // ParseWholeNumber could accept it.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of(" \t+-"), text.size()));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return ParseWholeNumber(text);
}

int32_t KeyCodeArg(std::string_view text, int32_t previous) {
    // A single character gives its code, so "5" yields 53, not 5.
    if (text.size() == 1) return uint8_t(text[0]);
    return ParseDecimal(text).value_or(previous);
}

std::optional<bool> BooleanWord(std::string_view text) {
    const std::string word = Lower(Trim(text));
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

int32_t IntegerOr(std::string_view text, int32_t fallback) { return ParseDecimal(text).value_or(fallback); }

} // namespace ax
