#pragma once
// The colour that stands for "transparent": the movie's background (or the
// project's override) as the player actually renders it. The colour-key mode
// fills each frame with it, so that the player's blended edges blend with
// the same colour it was told is its background.
#include <windows.h>

#include <cstdint>

#include "base/unique_handle.h"
#include "flashhost/flash_control.h"

namespace ax {

// 0x00RRGGBB (the player's order) as a COLORREF (0x00BBGGRR), and back.
constexpr uint32_t ExchangeRedAndBlue(uint32_t colour) {
    return (colour & 0x0000FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

class KeyColour {
public:
    explicit KeyColour(HWND form);

    // Before the movie is loaded: the nearest colour the screen has, passed
    // through a 32-bit bitmap the way the player will read it.
    void SetUp(COLORREF movieBackColor, TShockwaveFlash& flash, bool opaque);
    // After the movie is loaded: what the player painted at the probe pixel
    // is the key. Sets the form's colour from it.
    void SampleFromMovie(TShockwaveFlash& flash);

    COLORREF MovieBackColor = 0;
    uint32_t NearestBackColor = 0; // 0x00RRGGBB, as the player takes colours
    COLORREF KeyColor = 0;

private:
    uint32_t& ProbePixel() const;

    HWND form_;
    UniqueDC memory_;
    UniqueGdiObject bitmap_;
    uint32_t* pixels_ = nullptr;
    UniqueGdiObject formBrush_;
};

} // namespace ax
