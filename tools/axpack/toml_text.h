#pragma once
// Small helpers around toml++: error messages that point into the project
// file, and writing values back as TOML text.
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace ax::axpack {

// Throws ax::Error "FILE:LINE: KEY: MESSAGE".
[[noreturn]] void FailAt(const toml::node& node, std::string_view key, std::string_view message);
// Converts a string node from UTF-8 to the ANSI code page; errors name the key.
std::string AnsiString(const toml::node& node, std::string_view key);

// A TOML basic string for UTF-8 text, escaping what TOML requires.
std::string TomlString(std::string_view utf8);

} // namespace ax::axpack
