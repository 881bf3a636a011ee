#pragma once
// The text loadVariables and LoadVars read: name=value pairs joined by "&",
// URL-encoded.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace axplayer {

// "+" stands for a blank and "%XX" for a byte; a malformed escape stays as
// written. Pairs without "=" get an empty value; line ends are ignored.
std::vector<std::pair<std::string, std::string>> ParseUrlVariables(std::string_view text);

// Letters and digits as they are, every other byte as %XX (escape()).
std::string EscapeUrlText(std::string_view text);
// The pairs as LoadVars.toString writes them, each side escaped.
std::string EncodeUrlVariables(const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace axplayer
