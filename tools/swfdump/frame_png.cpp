/*
 * Draws one frame of a loaded movie into premultiplied ARGB words, and turns such words into the
 * straight RGBA bytes the PNG encoder takes. RenderFrame's result goes straight into StraightRgba.
 */
#include "frame_png.h"

#include <algorithm>

#ifdef AX_FREETYPE_CANVAS
#include "render/freetype_canvas.h"
#endif

namespace axplayer::swfdump {

std::vector<uint32_t> RenderFrame(MoviePlayer& player, int frame, int w, int h, bool opaque) {
#ifdef AX_FREETYPE_CANVAS
    if (!player.Device) player.Device = MakeFreeTypeCanvas();
#endif
    player.Tick();
    // Tick runs once before any goto, so the movie has started. Frame 0 is drawn with no goto at
    // all.
    if (frame > 0) player.GotoFrame(uint32_t(frame));
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    player.Render(Surface{pixels.data(), w, h, w}, opaque, 1);
    return pixels;
}

std::vector<uint8_t> StraightRgba(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = pixels[i];
        uint32_t a = p >> 24;
        // Divides each channel by alpha with rounding, capped at 255. For a=128, c=64 this is
        // (16320+64)/128 = 128. Zero alpha gives zero colour.
        auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
        rgba[i * 4] = un((p >> 16) & 0xff);
        rgba[i * 4 + 1] = un((p >> 8) & 0xff);
        rgba[i * 4 + 2] = un(p & 0xff);
        rgba[i * 4 + 3] = uint8_t(a);
    }
    return rgba;
}

} // namespace axplayer::swfdump
