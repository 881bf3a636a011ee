#pragma once
// The splash and credits commands: a launcher word, the picture's file name
// (in double quotes when it holds a blank) and trailing options.
#include <string>
#include <string_view>

namespace ax {

// The picture's file name, relative to the runtime folder.
std::string PictureFileFromCommand(std::string_view command);

} // namespace ax
