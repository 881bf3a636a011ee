#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

// Text in the system's ANSI code page is kept as bytes in std::string; these
// helpers read and write the two fixed-width forms used in binary records.

// A length byte followed by the text, inside a field of fixed width. A length
// byte larger than the field allows is clamped to the field.
std::string ReadShortString(std::span<const uint8_t> field);
// Throws ax::Error when the text does not fit (width - 1 bytes at most, 255 at most).
void WriteShortString(std::span<uint8_t> field, std::string_view text);

// The bytes up to the first zero, or all of them when there is none.
std::string ReadZeroTerminated(std::span<const uint8_t> field);
// Writes the text and zero-fills the rest; a text of exactly the field's width
// has no terminating zero. Throws ax::Error when it is longer than the field.
void WriteZeroTerminated(std::span<uint8_t> field, std::string_view text);

// The lines of a text as a string list reads them: each ends with CR LF, LF
// or CR, and a last line without an ending counts too.
std::vector<std::string_view> SplitLines(std::string_view text);

// Lower case for the ASCII letters only, as the runtime compares names.
std::string AsciiLower(std::string_view text);

} // namespace ax
