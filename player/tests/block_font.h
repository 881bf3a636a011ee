#pragma once
// A small embedded font of block capitals for text tests: each letter made
// of rectangles on a 1024-unit em (cap height 700), advance 700.
#include "swfgen/swfgen.h"

namespace axplayer::test {

// Letters E, H, I, L, O, T and the space.
swfgen::Font BlockFont();

} // namespace axplayer::test
