#pragma once
// TOrvFormEdge: a picture frame around a form. While active it paints the
// frame around the client area, makes the top edge a caption bar, turns an
// outer band into sizing borders, lets the user drag the form by any point
// no caption control covers, and can cut the form to the skin's shape by a
// transparent colour. It puts its own window procedure in front of the form's.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>

#include "skin/skin_drawing.h"
#include "skin/skin_geometry.h"

namespace ax {

// A caption control of the form (an index the form gives), or kNoControl.
inline constexpr int kNoControl = -1;

class TOrvFormEdge {
public:
    explicit TOrvFormEdge(HWND owner) : owner_(owner) {}
    ~TOrvFormEdge();
    TOrvFormEdge(const TOrvFormEdge&) = delete;
    TOrvFormEdge& operator=(const TOrvFormEdge&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool active);
    bool DrawBackground = true;
    bool WindowDragging = true;
    int32_t SizingWidth() const { return sizingWidth_; }
    void SetSizingWidth(int32_t width);
    // The form's own colour, behind a frame without background.
    COLORREF FormColor = ::GetSysColor(COLOR_BTNFACE);

    // The six pictures and the transparency settings.
    const BorderScheme& Scheme() const { return scheme_; }
    void SetPicture(FramePicture which, SkinImage picture);
    // Reads a border scheme; throws ax::Error as ReadBorderScheme does. The
    // frame is prepared again in every case.
    void LoadFromStream(std::span<const uint8_t> bytes);

    // The caption control at a client point, disabled ones included or not.
    std::function<int(POINT, bool includeDisabled)> ControlAt;
    // Asked when a point that no sizing band or caption bar claims could
    // drag the form; `control` is kNoControl for the form itself.
    std::function<void(int control, bool& allowDragging)> OnDragQuery;
    // Every message of the form, before the frame's own handling; true when handled.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> BeforeMessage;

    // The movie area: inside the frame while active, else the client rectangle.
    Rect ClientArea() const;
    void Refresh();
    int32_t HitTest(POINT client) const;
    // Paints the frame (and the background when asked) into a device context.
    void PaintFrame(HDC dc) const;
    bool Hooked() const { return previous_ != nullptr; }

private:
    static LRESULT CALLBACK FormEdgeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool Prepare();
    void Hook();
    void Unhook();
    void ApplyTransparency(bool on);
    void DrawFrame(HDC dc, bool withBackground) const;
    Size ClientSize() const;

    HWND owner_;
    WNDPROC previous_ = nullptr;
    bool active_ = true;
    int32_t sizingWidth_ = 0;
    int32_t cornerZone_ = kMinCornerZone;
    BorderScheme scheme_;
    // The frame composed at the client size, over its background or FormColor.
    SkinBitmap frame_;
    Size frameSize_;
    Rect clientArea_;
};

} // namespace ax
