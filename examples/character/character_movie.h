#pragma once
// The example desktop character: a small green creature with a walk cycle,
// drawn with shapes. Its moves are frame labels of the main timeline, and an
// invisible button over it answers keys and clicks:
//
//   label   key                    what it does
//   idle    Down, "i"              stands and blinks; stops predefined movement
//   walk    Left / Right           walks, facing the way it goes; random movement
//   jump    Space, or a click      one hop, then back to idle
//   sleep   "s"                    closes its eyes, Zzz floats up
//   (quit)  Escape                 FSCommand "quit"
#include <cstdint>
#include <vector>

namespace axexamples {

constexpr int kCharacterWidth = 160;
constexpr int kCharacterHeight = 160;

std::vector<uint8_t> BuildCharacterMovie(bool compressed = true);

} // namespace axexamples
