/*
 * Finds the colour the player really produces for the movie's background and makes it the form's
 * key colour. A 10 by 10, 32-bit DIB section made at construction is the probe. SetUp writes the
 * nearest screen colour into it and reads it back before the movie loads. SampleFromMovie has the
 * player draw into it afterwards and reads the same pixel.
 */
#include "window/key_colour.h"

namespace ax {
namespace {

constexpr int kProbeSize = 10;
constexpr int kProbeX = 2, kProbeY = 2;

} // namespace

KeyColour::KeyColour(HWND form) : form_(form) {
    BITMAPINFO info{};
    // A positive height makes the bitmap bottom-up, which ProbePixel's row arithmetic relies on.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kProbeSize, kProbeSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    WindowDC screen(form_);
    memory_.reset(::CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    pixels_ = static_cast<uint32_t*>(bits);
}

// With size 10 and probe (2, 2) the index is (10 - 2 - 1) * 10 + 2 = 72.
uint32_t& KeyColour::ProbePixel() const {
    // Bottom-up rows: image row y is memory row height - 1 - y.
    return pixels_[(kProbeSize - kProbeY - 1) * kProbeSize + kProbeX];
}

void KeyColour::SetUp(COLORREF movieBackColor, TShockwaveFlash& flash, bool opaque) {
    MovieBackColor = movieBackColor;
    WindowDC canvas(form_);
    const COLORREF nearest = ::GetNearestColor(canvas.get(), MovieBackColor);
    // The swap turns the COLORREF into 0x00RRGGBB, which is also how a 32-bit DIB pixel reads as a
    // uint32_t.
    NearestBackColor = ExchangeRedAndBlue(nearest & 0xFFFFFF);
    if (pixels_) {
        ProbePixel() = NearestBackColor;
        NearestBackColor = ProbePixel() & 0xFFFFFF;
    }
    if (!opaque) flash.SetBackgroundColor(long(NearestBackColor));
}

void KeyColour::SampleFromMovie(TShockwaveFlash& flash) {
    if (pixels_) {
        RECT form{};
        ::GetWindowRect(form_, &form);
        {
            ScopedSelectObject select(memory_.get(), bitmap_.get());
            // Only the top-left 10 by 10 corner of the form-sized drawing lands in the bitmap;
            // GdiFlush finishes the drawing before the bits are read directly.
            flash.OleDrawInto(memory_.get(), {0, 0, form.right - form.left, form.bottom - form.top});
            ::GdiFlush();
        }
        NearestBackColor = ProbePixel() & 0xFFFFFF;
    }
    KeyColor = ExchangeRedAndBlue(NearestBackColor);
    // The brush is kept in a member because the window class goes on using it to erase the form.
    formBrush_.reset(::CreateSolidBrush(KeyColor));
    ::SetClassLongPtrA(form_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(formBrush_.get()));
}

} // namespace ax
