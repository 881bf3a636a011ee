/*
 * Reports project-file errors with their place, and converts or writes TOML strings. FailAt builds
 * and throws the located message. AnsiString uses it both for a node that is not a string and for
 * text that fails to convert to Windows-1252.
 */
#include "toml_text.h"

#include <cstdio>

#include "base/error.h"
#include "text_encoding.h"

namespace ax::axpack {

void FailAt(const toml::node& node, std::string_view key, std::string_view message) {
    const toml::source_region& where = node.source();
    // Without a source path the message starts with "project", and a zero line number is left out.
    std::string text = where.path ? *where.path : std::string("project");
    if (where.begin.line) text.append(":").append(std::to_string(where.begin.line));
    text.append(": ").append(key).append(": ").append(message);
    throw Error(text);
}

std::string AnsiString(const toml::node& node, std::string_view key) {
    const auto* value = node.as_string();
    if (!value) FailAt(node, key, "expects a string");
    try {
        return Utf8ToAnsi(value->get());
    } catch (const Error& e) {
        FailAt(node, key, e.what());
    }
}

std::string TomlString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uint8_t(c) < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(uint8_t(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace ax::axpack
