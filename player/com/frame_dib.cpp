/*
 * Keeps a frame buffer sized on demand. Reserve makes a top-down 32-bit DIB section and selects it
 * into a memory DC that is created once and kept. Release puts the DC's first bitmap back before
 * the section is freed.
 */
#include "frame_dib.h"

namespace axplayer {

FrameDib::~FrameDib() { Release(); }

void FrameDib::Release() {
    // The bitmap leaves the DC before it is deleted.
    if (dc_ && initialBitmap_) ::SelectObject(dc_.get(), initialBitmap_);
    initialBitmap_ = nullptr;
    bitmap_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool FrameDib::Reserve(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // The same size keeps the buffer and its old pixels; any other size frees the old section
    // first.
    if (bits_ && width == width_ && height == height_) return true;
    Release();
    if (!dc_) dc_.reset(::CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, which Row relies on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ax::UniqueGdiObject bitmap(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;
    initialBitmap_ = ::SelectObject(dc_.get(), bitmap.get());
    bitmap_ = std::move(bitmap);
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

} // namespace axplayer
