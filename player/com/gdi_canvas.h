#pragma once
// The control's DeviceCanvas: device-font text through ExtTextOutW and
// hairlines through MoveToEx/LineTo, in their colour, straight into the DC of
// the frame being drawn, so they take their place in painting order. GDI
// leaves alpha 0 on the pixels it writes, as in the player this control
// stands in for; a host that wants them opaque replaces these calls in the
// control's import table. Surfaces other than the frame (the layers of
// filtered objects) get the same calls drawn black on white into a private
// buffer, read back as coverage and composited with the colour.
#include <windows.h>

#include <map>
#include <string>

#include "base/unique_handle.h"
#include "frame_dib.h"
#include "render/device_canvas.h"

// Wherever <windows.h> came first, DrawText is the canvas's method here.
#ifdef DrawText
#undef DrawText
#endif

namespace axplayer {

class GdiCanvas final : public DeviceCanvas {
public:
    GdiCanvas();
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    // While it lives, text and hairlines on the frame's pixels go into its DC.
    class FrameScope {
    public:
        FrameScope(GdiCanvas& canvas, const FrameDib& frame) : canvas_(canvas) { canvas_.frame_ = &frame; }
        ~FrameScope() { canvas_.frame_ = nullptr; }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        GdiCanvas& canvas_;
    };

    TextMetrics Measure(const DeviceFont& font, std::u32string_view text) override;
    bool DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, Rgba color,
                  const Surface& surface) override;
    bool DrawHairline(std::span<const Point> points, Rgba color, const Surface& surface) override;

private:
    // The DC whose pixels are the surface's, or nullptr.
    HDC FrameDcFor(const Surface& surface) const;
    void DrawTextInto(HDC dc, HFONT font, const std::wstring& text, double x, double y, COLORREF colour,
                      const RECT* clip);
    static void DrawLinesInto(HDC dc, std::span<const Point> points, COLORREF colour);
    // The private buffer for coverage: white where nothing is drawn.
    bool ReserveScratch(int width, int height);
    void ClearScratch(const RECT& box);
    void CompositeScratch(const RECT& box, Rgba color, const Surface& surface);
    HFONT Font(const DeviceFont& font);

    ax::UniqueDC measureDc_;
    FrameDib scratch_;
    const FrameDib* frame_ = nullptr;
    std::map<std::wstring, ax::UniqueGdiObject> fonts_;
};

} // namespace axplayer
