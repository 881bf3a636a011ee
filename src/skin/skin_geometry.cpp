/*
 * Works out the skinned frame without a window: hit-test codes for points of the form, where the
 * eight frame pieces go, the frame picture composed from the scheme's six pictures with the
 * right-hand pieces mirrored, and the opaque runs that make the window region. It also moves
 * caption controls by their anchors to a new form size and maps each caption button and look to
 * one of twelve picture slots, with a drawn fallback.
 */
#include "skin/skin_geometry.h"

#include <algorithm>
#include <climits>

#include "base/delphi_math.h"

namespace ax {
namespace {

int32_t Width(const BorderScheme& s, FramePicture p) { return s.pictures[p].width; }
int32_t Height(const BorderScheme& s, FramePicture p) { return s.pictures[p].height; }

// A picture repeated across a piece, or mirrored left to right.
struct PieceSource {
    const SkinImage* image;
    bool mirrored;
};

// Tiles the source over `at`, clipped to the target; x and y never fall below at's corner, so the
// remainders stay non-negative. Example: a 4-wide source at left 10 gives column 1 at x 15, or
// column 2 when mirrored.
void DrawPiece(SkinImage& target, const Rect& at, PieceSource source) {
    const SkinImage& src = *source.image;
    if (src.Empty()) return;
    const int32_t x0 = std::max(at.left, 0), x1 = std::min(at.right, target.width);
    const int32_t y0 = std::max(at.top, 0), y1 = std::min(at.bottom, target.height);
    for (int32_t y = y0; y < y1; ++y) {
        const int32_t sy = (y - at.top) % src.height;
        for (int32_t x = x0; x < x1; ++x) {
            int32_t sx = (x - at.left) % src.width;
            if (source.mirrored) sx = src.width - 1 - sx;
            target.At(x, y) = src.At(sx, sy);
        }
    }
}

uint32_t Channel(uint32_t value, int shift) { return (value >> shift) & 0xFF; }

} // namespace

int32_t CornerZoneFor(int32_t sizingWidth) {
    // Computed in 64 bits so a huge width cannot overflow; e.g. 5 gives 40, 30 gives 60.
    return int32_t(std::clamp<int64_t>(2 * int64_t(sizingWidth), kMinCornerZone, INT32_MAX));
}

int32_t FrameHitTest(const FrameHitInput& in) {
    // A point inside all the bands is caption above the top edge height when no enabled control is
    // there, else client, whatever the maximized state; maximized only turns the sizing codes into
    // client.
    const int32_t x = in.x, y = in.y, w = in.owner.cx, h = in.owner.cy, s = in.sizingWidth, c = in.cornerZone;
    if (x < 0 || y < 0 || x >= w || y >= h) return kHitNowhere;
    int32_t code = kHitClient;
    // Corners come before edges, and the first match wins where zones overlap on a small form. A
    // corner takes points within the sizing width of one edge and the corner zone of the other;
    // e.g. w 300, h 200, s 5, c 40: (298, 170) has x ≥ 295 and y ≥ 160, so bottom-right.
    if ((x >= w - s && y >= h - c) || (x >= w - c && y >= h - s))
        code = kHitBottomRight;
    else if ((x < s && y < c) || (x < c && y < s))
        code = kHitTopLeft;
    else if ((x >= w - s && y < c) || (x >= w - c && y < s))
        code = kHitTopRight;
    else if ((x < s && y >= h - c) || (x < c && y >= h - s))
        code = kHitBottomLeft;
    else if (x < s)
        code = kHitLeft;
    else if (x >= w - s)
        code = kHitRight;
    else if (y < s)
        code = kHitTop;
    else if (y >= h - s)
        code = kHitBottom;
    else
        return y < in.edgeTopHeight && !in.enabledControlAt ? kHitCaption : kHitClient;
    // A maximized form cannot be sized.
    return in.maximized ? kHitClient : code;
}

bool FramePicturesUsable(const BorderScheme& s) {
    return Height(s, kFrameEdgeTop) > 0 && Height(s, kFrameEdgeTop) == Height(s, kFrameCornerTop) &&
           Height(s, kFrameEdgeBottom) > 0 && Height(s, kFrameEdgeBottom) == Height(s, kFrameCornerBottom) &&
           Width(s, kFrameEdgeSide) > 0;
}

Rect FrameClientArea(const BorderScheme& s, Size client) {
    // Example: a 400 by 300 client with side 6, top 30, bottom 8 gives (6, 30, 394, 292).
    return {Width(s, kFrameEdgeSide), Height(s, kFrameEdgeTop), client.cx - Width(s, kFrameEdgeSide),
            client.cy - Height(s, kFrameEdgeBottom)};
}

std::array<Rect, kFramePieceCount> FramePieceRects(const BorderScheme& s, Size client) {
    const int32_t cw = client.cx, ch = client.cy;
    // The top strip fills the gap between the corners, or takes the edge picture's own width when
    // the corners leave none; e.g. 200 wide with 40-wide corners gives a strip from 40 to 160.
    const int32_t topWidth =
        cw - 2 * Width(s, kFrameCornerTop) > 0 ? cw - 2 * Width(s, kFrameCornerTop) : Width(s, kFrameEdgeTop);
    const int32_t bottomWidth =
        cw - 2 * Width(s, kFrameCornerBottom) > 0 ? cw - 2 * Width(s, kFrameCornerBottom) : Width(s, kFrameEdgeBottom);
    const int32_t sideHeight = std::max(0, ch - Height(s, kFrameEdgeTop) - Height(s, kFrameEdgeBottom));
    const int32_t side = Width(s, kFrameEdgeSide), topLeft = Width(s, kFrameCornerTop),
                  bottomLeft = Width(s, kFrameCornerBottom);
    const int32_t cornerTopH = Height(s, kFrameCornerTop), cornerBottomH = Height(s, kFrameCornerBottom);
    std::array<Rect, kFramePieceCount> r;
    r[kTopStrip] = {topLeft, 0, topLeft + topWidth, Height(s, kFrameEdgeTop)};
    r[kTopLeftCorner] = {0, 0, topLeft, cornerTopH};
    r[kTopRightCorner] = {cw - topLeft, 0, cw, cornerTopH};
    r[kLeftStrip] = {0, cornerTopH, side, cornerTopH + sideHeight};
    r[kRightStrip] = {cw - side, cornerTopH, cw, cornerTopH + sideHeight};
    r[kBottomLeftCorner] = {0, ch - cornerBottomH, bottomLeft, ch};
    r[kBottomRightCorner] = {cw - bottomLeft, ch - cornerBottomH, cw, ch};
    r[kBottomStrip] = {bottomLeft, ch - Height(s, kFrameEdgeBottom), bottomLeft + bottomWidth, ch};
    return r;
}

SkinImage ComposeFrame(const BorderScheme& s, Size client, uint32_t fill, bool withBackground) {
    SkinImage out = SkinImage::Filled(std::max(client.cx, 0), std::max(client.cy, 0), fill);
    const SkinImage& background = s.pictures[kFrameBackground];
    if (withBackground && !background.Empty()) {
        // Rows of the tiled background from below the top corner down;
        // the frame pieces cover what reaches under them.
        const int32_t stripWidth = client.cx - 2 * Width(s, kFrameEdgeSide) > 0 ? client.cx : background.width;
        // One extra row covers the remainder; e.g. 300 high with a 64-high background gives 5 rows
        // from the top corner's height down.
        const int32_t rows = client.cy / background.height + 1;
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t top = i * background.height + Height(s, kFrameCornerTop);
            DrawPiece(out,
                      {Width(s, kFrameEdgeSide), top, Width(s, kFrameEdgeSide) + stripWidth, top + background.height},
                      {&background, false});
        }
    }
    const auto rects = FramePieceRects(s, client);
    // In FramePiece order; each right-hand piece shows its left twin's picture mirrored.
    const PieceSource sources[kFramePieceCount] = {
        {&s.pictures[kFrameEdgeTop], false},     {&s.pictures[kFrameCornerTop], false},
        {&s.pictures[kFrameCornerTop], true},    {&s.pictures[kFrameEdgeSide], false},
        {&s.pictures[kFrameEdgeSide], true},     {&s.pictures[kFrameCornerBottom], false},
        {&s.pictures[kFrameCornerBottom], true}, {&s.pictures[kFrameEdgeBottom], false},
    };
    for (int i = 0; i < kFramePieceCount; ++i) DrawPiece(out, rects[size_t(i)], sources[i]);
    return out;
}

bool IsTransparentPixel(uint32_t rgb, uint32_t colour, uint32_t tolerance) {
    // Pixels hold red in bits 16..23; colours hold it in bits 0..7.
    static constexpr int kPixelShift[3] = {16, 8, 0}, kColourShift[3] = {0, 8, 16};
    for (int i = 0; i < 3; ++i) {
        const int32_t c = int32_t(Channel(colour, kColourShift[i])), t = int32_t(Channel(tolerance, kColourShift[i]));
        // The window is t wide around c, the odd unit going above; e.g. c 100, t 5 gives 98 to
        // 103, and t 0 needs an exact match.
        const int32_t low = std::max(0, c - t / 2), high = std::min(255, c + (t + 1) / 2);
        const int32_t v = int32_t(Channel(rgb, kPixelShift[i]));
        if (v < low || v > high) return false;
    }
    return true;
}

std::vector<Rect> RegionRuns(const SkinImage& image, uint32_t colour, uint32_t tolerance) {
    std::vector<Rect> runs;
    for (int32_t y = 0; y < image.height; ++y) {
        int32_t x = 0;
        while (x < image.width) {
            while (x < image.width && IsTransparentPixel(image.At(x, y), colour, tolerance)) ++x;
            const int32_t start = x;
            while (x < image.width && !IsTransparentPixel(image.At(x, y), colour, tolerance)) ++x;
            if (x > start) runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

namespace {

// Positions come from the project's record: any 32-bit value, so the sums
// are made wide and brought back into range.
int32_t Saturate(double value) { return int32_t(std::clamp<double>(value, INT32_MIN, INT32_MAX)); }

int32_t PlaceAlong(int32_t at, int32_t extent, bool start, bool end, int32_t form, int32_t design) {
    // An end anchor keeps the distance to the far edge and wins over a start anchor; e.g. design
    // 640, form 800, at 600 gives 760.
    if (end) return Saturate(double(form) + at - design);
    if (start || design == 0) return at;
    // Unanchored, the control's centre keeps its proportion: half the extent is added, the sum
    // scaled and rounded half to even, then the half taken off; e.g. at 100, extent 20, form 800,
    // design 400 gives 220 − 10 = 210.
    const double half = double(extent / 2);
    return Saturate(double(RoundHalfEven((half + at) * form / design)) - half);
}

} // namespace

Point PlaceCaptionControl(Point p, Size control, uint32_t anchors, Size form, Size design) {
    return {PlaceAlong(p.x, control.cx, anchors & kAnchorLeft, anchors & kAnchorRight, form.cx, design.cx),
            PlaceAlong(p.y, control.cy, anchors & kAnchorTop, anchors & kAnchorBottom, form.cy, design.cy)};
}

int ButtonSlot(CaptionButton button, ButtonLook look, bool restoreLook) {
    // Resting slots are minimize 0, maximize 2, restore 4 and close 6, the pressed ones a slot
    // higher, and hover slots 8 to 11 in that button order; any other button takes the close
    // slots.
    int resting;
    switch (button) {
    case CaptionButton::Minimize:
        resting = 0;
        break;
    case CaptionButton::Maximize:
        resting = restoreLook ? 4 : 2;
        break;
    default:
        resting = 6;
        break;
    }
    switch (look) {
    case ButtonLook::Pressed:
        return resting + 1;
    case ButtonLook::Hover:
        return 8 + resting / 2;
    default:
        return resting;
    }
}

// A hover slot maps to its button's resting image, e.g. slot 10 (restore hover) gives 2 × 10 − 16
// = 4.
int BuiltInButtonImage(int slot) { return slot < kBuiltInButtonImages ? slot : 2 * slot - 16; }

SkinImage BuiltInButtonPicture(int image) {
    constexpr uint32_t kFace = 0xC0C0C0, kLight = 0xFFFFFF, kShadow = 0x808080, kDark = 0x000000;
    // Odd images are pressed: the bevel's light and dark sides swap and the inner shadow is left
    // out.
    const bool pressed = image % 2 == 1;
    SkinImage b = SkinImage::Filled(kBuiltInButtonWidth, kBuiltInButtonHeight, kFace);
    const int32_t w = b.width, h = b.height;
    for (int32_t x = 0; x < w; ++x) {
        b.At(x, 0) = pressed ? kDark : kLight;
        b.At(x, h - 1) = pressed ? kLight : kDark;
        b.At(x, h - 2) = x > 0 && x < w - 1 ? (pressed ? kFace : kShadow) : b.At(x, h - 2);
    }
    for (int32_t y = 0; y < h; ++y) {
        b.At(0, y) = pressed ? kDark : kLight;
        b.At(w - 1, y) = pressed ? kLight : kDark;
        if (y > 0 && y < h - 1 && !pressed) b.At(w - 2, y) = kShadow;
    }
    // The glyph moves one pixel down and right while pressed.
    const int32_t d = pressed ? 1 : 0;
    auto dot = [&](int32_t x, int32_t y) { b.At(x + d, y + d) = kDark; };
    auto box = [&](int32_t l, int32_t t, int32_t r, int32_t bt) {
        for (int32_t x = l; x <= r; ++x) {
            dot(x, t);
            dot(x, t + 1);
            dot(x, bt);
        }
        for (int32_t y = t; y <= bt; ++y) {
            dot(l, y);
            dot(r, y);
        }
    };
    // Two images per glyph, so image / 2 picks it; images 6 and up draw the cross.
    switch (image / 2) {
    case 0: // minimize: a bar at the bottom
        for (int32_t x = 4; x <= 9; ++x) {
            dot(x, 9);
            dot(x, 10);
        }
        break;
    case 1: // maximize: a window
        box(3, 2, 11, 10);
        break;
    case 2: // restore: two windows
        box(5, 2, 11, 7);
        box(3, 5, 9, 10);
        break;
    default: // close: a cross
        for (int32_t i = 0; i < 7; ++i) {
            dot(4 + i, 3 + i);
            dot(5 + i, 3 + i);
            dot(10 - i, 3 + i);
            dot(11 - i, 3 + i);
        }
        break;
    }
    return b;
}

bool SkinDragAllowed(const SkinDragInput& in) {
    // When maximized or full screen, a form drags only if allowed; the caption label then always
    // drags, and other points need no control there and either the top edge band below the form's
    // top, in screen coordinates, or click-to-move outside the movie area.
    if (in.maximizedOrFullScreen && !in.dragWhenMaximized) return false;
    if (in.overCaptionLabel) return true;
    return in.overForm &&
           (in.cursorScreenY < in.formTop + in.edgeTopHeight || (in.clickToMove && in.cursorOutsideMovieArea));
}

IconMenuState IconMenuItems(bool maximizedOrFullScreen, bool docked, bool resizable) {
    // In order restore, maximize, size, move: restore only when maximized or full screen, the rest
    // only when not, with maximize also needing an undocked form and size a resizable one.
    return {maximizedOrFullScreen, !docked && !maximizedOrFullScreen, resizable && !maximizedOrFullScreen,
            !maximizedOrFullScreen};
}

} // namespace ax
