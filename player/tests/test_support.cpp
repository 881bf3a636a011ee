/*
 * Helpers that build a movie's bytes, load them into a MoviePlayer, and render a frame into a
 * fresh Canvas.
 */
#include "test_support.h"

namespace axplayer::test {

std::unique_ptr<MoviePlayer> Load(const swfgen::Movie& movie, bool compressed) {
    std::vector<uint8_t> bytes = movie.Bytes(compressed);
    return MoviePlayer::Load(bytes);
}

// The Canvas starts out filled with its sentinel, so any pixel the player leaves alone can still
// be spotted.
Canvas Render(MoviePlayer& player, int w, int h, bool opaque, int quality) {
    Canvas c(w, h);
    player.Render(c.AsSurface(), opaque, quality);
    return c;
}

} // namespace axplayer::test
