#pragma once
// The readable fields of the tags the engine reads into structures (place
// tags, buttons, shapes), for `swfdump --tags`.
#include <string>

#include "swf/swf_file.h"

namespace axplayer::swfdump {

// One or more lines (each ending in '\n') describing the tag's fields, empty
// for tags shown by name only; a damaged body is described by its error.
std::string DescribeTagFields(const SwfFile& file, const Tag& t);

} // namespace axplayer::swfdump
