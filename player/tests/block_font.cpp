#include "block_font.h"

namespace axplayer::test {

namespace {

using Polygon = std::vector<std::pair<double, double>>;

// A rectangle in font units with the baseline at 0 (y up the page is negative).
Polygon Box(double x, double top, double w, double h) {
    return {{x, -top}, {x + w, -top}, {x + w, -top + h}, {x, -top + h}, {x, -top}};
}

} // namespace

swfgen::Font BlockFont() {
    swfgen::Font f("Block");
    const double s = 120; // stroke
    // Parts abut without overlapping: the fill is even-odd.
    f.Glyph('H', {Box(0, 700, s, 700), Box(600 - s, 700, s, 700), Box(s, 410, 600 - 2 * s, s)}, 700);
    f.Glyph('I', {Box(240, 700, s, 700)}, 700);
    f.Glyph('E', {Box(0, 700, s, 700), Box(s, 700, 600 - s, s), Box(s, 410, 500 - s, s), Box(s, s, 600 - s, s)}, 700);
    f.Glyph('L', {Box(0, 700, s, 700), Box(s, s, 600 - s, s)}, 700);
    f.Glyph('T', {Box(0, 700, 600, s), Box(240, 700 - s, s, 700 - s)}, 700);
    // The O's hole lies inside its outline: even-odd leaves it empty.
    f.Glyph('O', {Box(0, 700, 600, 700), Box(s, 700 - s, 600 - 2 * s, 700 - 2 * s)}, 700);
    f.Glyph(' ', {}, 400);
    return f;
}

} // namespace axplayer::test
