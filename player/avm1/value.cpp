/*
 * Converts AVM1 primitive values between numbers, strings and booleans the way the player does,
 * and adds small helpers for 32-bit wrapping, clamped counts and case-blind name comparison.
 * Value's three conversions switch on the kind and hand numbers and strings to NumberToString and
 * StringToNumber. The swfVersion argument picks the older or newer rules for undefined, blank
 * strings and string truth. No state is kept between calls.
 */
#include "avm1/value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace axplayer::avm1 {

std::string NumberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Negative zero also equals 0, so "-0" is never printed.
    if (d == 0) return "0";
    char buf[40];
    // Whole numbers below 1e15 print with no fraction and no exponent, e.g. 123456789012 gives
    // "123456789012"; the rest go through %.15g.
    if (std::fabs(d) < 1e15 && d == std::floor(d)) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.15g", d);
    // The player writes exponents without padding: "1e-7", not "1e-07".
    std::string s = buf;
    size_t e = s.find('e');
    if (e != std::string::npos) {
        // digits points just past the 'e' and its sign; zeros are dropped there while one digit
        // remains: "1e-07" loses the '0' at index 3 and becomes "1e-7".
        size_t digits = e + 2;
        while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
    }
    return s;
}

double StringToNumber(const std::string& s, int swfVersion) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // An empty or all-blank string is NaN from SWF 5 on and 0 before.
    if (b == e) return swfVersion >= 5 ? std::nan("") : 0;
    std::string t = s.substr(b, e - b);
    // The size test sends a bare "0x" to the decimal path, where the 'x' makes it NaN.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char* end = nullptr;
        long long v = std::strtoll(t.c_str() + 2, &end, 16);
        // Any character left after the hex digits gives NaN; otherwise the value wraps to signed
        // 32 bits: "0xFFFFFFFF" reads 4294967295 and returns -1.
        return *end ? std::nan("") : double(int32_t(uint32_t(v)));
    }
    // strtod accepts "inf", "nan" and hex floats the player does not.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nan("");
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // NaN when strtod read nothing or stopped early, as in "1.2.3", which stops at the second '.'.
    if (end == t.c_str() || *end) return std::nan("");
    return v;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both names must end together: "_x" against "_xscale" is false because b still has
    // characters.
    return i == a.size() && !b[i];
}

size_t CountWithin(double n, size_t most) {
    // NaN fails n > 0, so NaN, zero, negatives and infinities all give 0; fractions truncate, 3.7
    // giving 3, and CountWithin(1e20, 100) gives 100.
    if (!(n > 0) || !std::isfinite(n)) return 0;
    return n >= double(most) ? most : size_t(n);
}

int32_t ToInt32(double d) {
    if (!std::isfinite(d)) return 0;
    // Wraps modulo 2^32: -1 leaves fmod as -1, becomes 4294967295 and ends as -1; 2147483648 ends
    // as -2147483648.
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

double Value::ToNumber(int swfVersion) const {
    switch (kind_) {
    case Kind::Undefined:
    case Kind::Null:
        return swfVersion >= 7 ? std::nan("") : 0;
    case Kind::Bool:
    case Kind::Number:
        // A Bool keeps 1 or 0 in num_, so it converts as that number.
        return num_;
    case Kind::String:
        return StringToNumber(str_, swfVersion);
    case Kind::Object:
        // Vm::ToNumber converts objects through ToPrimitive first; only a direct call lands here.
        return std::nan("");
    }
    return 0;
}

std::string Value::ToString(int swfVersion) const {
    switch (kind_) {
    case Kind::Undefined:
        return swfVersion >= 7 ? "undefined" : "";
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return num_ != 0 ? "true" : "false";
    case Kind::Number:
        return NumberToString(num_);
    case Kind::String:
        return str_;
    case Kind::Object:
        return "[object Object]";
    }
    return "";
}

bool Value::ToBool(int swfVersion) const {
    switch (kind_) {
    case Kind::Undefined:
    case Kind::Null:
        return false;
    case Kind::Bool:
        return num_ != 0;
    case Kind::Number:
        return num_ != 0 && !std::isnan(num_);
    case Kind::String: {
        // From SWF 7 any non-empty string is true, "0" and "false" included; before, the text goes
        // through StringToNumber, so "0" and "abc" are false and "1" is true.
        if (swfVersion >= 7) return !str_.empty();
        double d = StringToNumber(str_, swfVersion);
        return d != 0 && !std::isnan(d);
    }
    case Kind::Object:
        return true;
    }
    return false;
}

} // namespace axplayer::avm1
