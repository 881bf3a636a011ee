#pragma once
// A frame of a movie as swfdump --png draws it, and its pixels as PNG
// bytes want them.
#include <cstdint>
#include <vector>

#include "engine/movie_player.h"

namespace axplayer::swfdump {

// Starts the movie, goes to `frame` (0-based) and draws it at w x h.
std::vector<uint32_t> RenderFrame(MoviePlayer& player, int frame, int w, int h, bool opaque);
// Premultiplied ARGB words to straight RGBA bytes.
std::vector<uint8_t> StraightRgba(const std::vector<uint32_t>& pixels);

} // namespace axplayer::swfdump
