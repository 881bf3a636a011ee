#pragma once
// The movie's "writereg:" and "readreg:" commands over the program's
// registry class. They never report an error: what cannot be done is left
// undone, and a read answers with what it found.
#include <string>
#include <string_view>

namespace ax {

void WriteRegistryValue(std::string_view spec, bool lazyWrite);
// "RegFound=...&RegValue=...", the content of "ReadReg.txt".
std::string ReadRegistryValue(std::string_view spec);

} // namespace ax
