/*
 * Reads and writes form-style variable text such as "a=1&b=two+words". Parsing splits on '&' and
 * on the first '=' and decodes '+' and percent escapes. Encoding escapes every byte that is not an
 * ASCII letter or digit and joins the pairs with '=' and '&'.
 */
#include "avm1/url_variables.h"

namespace axplayer {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A '%' is decoded only when two hex digits follow it; otherwise it stays literal. Raw CR
        // and LF are dropped, but an escaped %0A survives.
        if (c == '+') {
            result += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            result += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else if (c != '\r' && c != '\n') {
            result += c;
        }
    }
    return result;
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParseUrlVariables(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> result;
    while (!text.empty()) {
        size_t end = text.find('&');
        std::string_view pair = text.substr(0, end);
        // An empty piece, as from "a=1&&b=2", decodes to an empty name and is skipped below.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t equals = pair.find('=');
        // The name ends at the first '=', so "a=b=c" gives name "a" and value "b=c"; a pair
        // without '=' gets an empty value.
        std::string name = Decode(pair.substr(0, equals));
        // A pair whose decoded name is empty, such as "=5", is dropped.
        if (name.empty()) continue;
        result.emplace_back(std::move(name),
                            equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1)));
    }
    return result;
}

std::string EscapeUrlText(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Everything else is escaped byte by byte, including space as %20: a UTF-8 "é" becomes
        // %C3%A9.
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string EncodeUrlVariables(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // The separator goes only between pairs, so an empty list gives an empty string.
        if (!out.empty()) out += '&';
        out += EscapeUrlText(name) + "=" + EscapeUrlText(value);
    }
    return out;
}

} // namespace axplayer
