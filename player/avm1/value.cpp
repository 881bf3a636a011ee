#include "avm1/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace axplayer::avm1 {

std::string NumberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    if (std::fabs(d) < 1e15 && d == std::floor(d)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

namespace {

double ParseNumber(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) ++b;
    if (b == e) return std::nan("");
    std::string t = s.substr(b, e - b);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char* end = nullptr;
        long v = std::strtol(t.c_str() + 2, &end, 16);
        return *end ? std::nan("") : double(v);
    }
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str()) return std::nan("");
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end) return std::nan("");
    // strtod accepts "inf"/"nan" spellings the player does not.
    if (!std::isfinite(v) && t.find_first_of("iInN") != std::string::npos) return std::nan("");
    return v;
}

} // namespace

double Value::ToNumber(int swfVersion) const {
    switch (kind_) {
    case Kind::Undefined:
    case Kind::Null:
        return swfVersion >= 7 ? std::nan("") : 0;
    case Kind::Bool:
    case Kind::Number:
        return num_;
    case Kind::String:
        return swfVersion <= 4 && str_.empty() ? 0 : ParseNumber(str_);
    case Kind::Clip:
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
    case Kind::Clip:
        return str_;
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
        if (swfVersion >= 7) return !str_.empty();
        double d = ParseNumber(str_);
        return d != 0 && !std::isnan(d);
    }
    case Kind::Clip:
        return true;
    }
    return false;
}

int32_t Value::ToInt32() const {
    double d = ToNumber();
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

} // namespace axplayer::avm1
