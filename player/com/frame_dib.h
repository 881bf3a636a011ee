#pragma once
// A top-down 32-bit DIB section selected into a memory DC of its own: the
// buffer a frame is drawn into, so that the engine writes its pixels and GDI
// (device text, hairlines) draws into the same picture in painting order.
#include <windows.h>

#include <cstdint>

#include "base/unique_handle.h"

namespace axplayer {

class FrameDib {
public:
    FrameDib() = default;
    ~FrameDib();
    FrameDib(const FrameDib&) = delete;
    FrameDib& operator=(const FrameDib&) = delete;

    // Holds a buffer of exactly width x height pixels, kept when the size
    // stays; false when GDI gives none. The pixels' content is undefined.
    bool Reserve(int width, int height);
    HDC Dc() const { return dc_.get(); }
    uint32_t* Bits() const { return bits_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Row(int y) const { return bits_ + static_cast<size_t>(y) * width_; }

private:
    void Release();

    ax::UniqueDC dc_;
    ax::UniqueGdiObject bitmap_;
    HGDIOBJ initialBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace axplayer
