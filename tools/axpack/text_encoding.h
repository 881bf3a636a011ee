#pragma once
// Project files are UTF-8; the session and the settings record hold text in
// the system's ANSI code page. The builder assumes Windows-1252, the Western
// code page, and converts at that one boundary.
#include <string>
#include <string_view>

namespace ax::axpack {

// Throws ax::Error naming the first character that Windows-1252 cannot hold
// or the first byte that is not UTF-8.
std::string Utf8ToAnsi(std::string_view utf8);
// Every byte has a form, so this never fails.
std::string AnsiToUtf8(std::string_view ansi);

} // namespace ax::axpack
