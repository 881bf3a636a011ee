#pragma once
// The control's DeviceCanvas: device-font text through ExtTextOutW and
// hairlines through MoveToEx/LineTo, drawn white on black into a DIB
// section of the frame's size and read back as coverage, so the engine
// composites them with their colour and the frame keeps its alpha. These
// calls go through the control's import table, where a host may watch them.
#include <windows.h>

#include <map>
#include <string>

#include "render/device_canvas.h"
#include "base/unique_handle.h"

namespace axplayer {

class GdiCanvas final : public DeviceCanvas {
public:
    GdiCanvas();
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;
    TextMetrics Measure(const DeviceFont& font, std::u32string_view text) override;
    bool DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, int width, int height,
                  CoverageMask& out) override;
    bool DrawHairline(std::span<const Point> points, int width, int height, CoverageMask& out) override;

private:
    // A frame-sized buffer; false when it cannot be had.
    bool Reserve(int width, int height);
    // Clears the box to black before drawing, reads its green as coverage after.
    void Clear(const RECT& box);
    void ReadCoverage(const RECT& box, CoverageMask& out);
    HFONT Font(const DeviceFont& font);

    ax::UniqueDC dc_;
    ax::UniqueGdiObject bitmap_;
    HGDIOBJ initialBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    std::map<std::wstring, ax::UniqueGdiObject> fonts_;
};

} // namespace axplayer
