#pragma once
// Texts that arrive escaped from newer players ("_c3_a9" for "é") and the
// "dde:" form of an "exec" argument.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ax {

// Wide text to the system's ANSI code page.
using WideToAnsiFn = std::function<std::string(const std::u16string&)>;

// From the 1-based position `start` on, "_hh" escapes become the bytes they
// spell and the result is read as UTF-8 (one- to three-byte sequences; any
// other byte stands for itself). A "_" followed by anything but two hex
// digits gives the text back unchanged; one in the last two places is copied.
std::string DecodeEscapedText(std::string_view text, size_t start, const WideToAnsiFn& toAnsi);

// "dde:" + first name + ":" + second name + ":" + an optional quoted
// document with something after it, where the names are the two the hook
// library published; `names` is nothing while no library area exists.
bool IsDdeForm(std::string_view text, const std::optional<std::pair<std::string, std::string>>& names);

} // namespace ax
