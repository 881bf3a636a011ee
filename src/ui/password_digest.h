#pragma once
// The 32-bit digest that the settings record keeps instead of the project
// password. The builder stores it and the runtime compares against it, so both
// must use this one function.
#include <cstdint>
#include <string_view>

namespace ax {

// Digest of an entry in the ANSI code page. Leading and trailing blanks and
// control characters (bytes up to 0x20) do not count.
int32_t Digest(std::string_view text);

} // namespace ax
