#pragma once
// The decisions of the skinned frame that need no window: which band of the
// form answers which hit-test code, the frame pieces and the movie area
// inside them, the composed frame picture, the window region's runs by the
// transparent colour, where the caption controls go, and which picture a
// caption button shows.
#include <array>
#include <cstdint>
#include <vector>

#include "app/window_placement.h"
#include "desktop/desktop_view.h"
#include "skin/skin_file.h"

namespace ax {

// Hit-test codes as the system numbers them.
enum HitCode : int32_t {
    kHitNowhere = 0,
    kHitClient = 1,
    kHitCaption = 2,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

inline constexpr int32_t kMinCornerZone = 40;
// The length of a corner's sizing zone along each edge for a sizing width.
int32_t CornerZoneFor(int32_t sizingWidth);

struct FrameHitInput {
    Size owner;           // the form's width and height
    int32_t x = 0, y = 0; // the point, in client coordinates
    int32_t sizingWidth = 0;
    int32_t cornerZone = kMinCornerZone;
    int32_t edgeTopHeight = 0;     // height of the top edge picture: the caption bar
    bool enabledControlAt = false; // an enabled caption control lies at the point
    bool maximized = false;
};
int32_t FrameHitTest(const FrameHitInput& in);

// The pictures are usable: the top and bottom edges have a height equal to
// their corners', and the side edge has a width.
bool FramePicturesUsable(const BorderScheme& scheme);

// The movie area inside the frame, in client coordinates.
Rect FrameClientArea(const BorderScheme& scheme, Size client);

// The eight frame pieces in the order they are drawn, each where it goes
// in the client area (it may reach outside it).
enum FramePiece {
    kTopStrip,
    kTopLeftCorner,
    kTopRightCorner,
    kLeftStrip,
    kRightStrip,
    kBottomLeftCorner,
    kBottomRightCorner,
    kBottomStrip,
    kFramePieceCount
};
std::array<Rect, kFramePieceCount> FramePieceRects(const BorderScheme& scheme, Size client);

// The frame as the client area shows it: the background (the tiled
// Background picture over `fill`) when `withBackground`, else `fill`
// everywhere, and the eight pieces over it.
SkinImage ComposeFrame(const BorderScheme& scheme, Size client, uint32_t fill, bool withBackground);

// The window region of a picture: one rectangle (left, y, right, y + 1) per
// run of pixels that are not of the transparent colour, rows from the top,
// runs from the left. Colours are 0x00BBGGRR; the tolerance's bytes are the
// per-channel tolerances.
std::vector<Rect> RegionRuns(const SkinImage& image, uint32_t transparentColor, uint32_t tolerance);
bool IsTransparentPixel(uint32_t rgb, uint32_t transparentColor, uint32_t tolerance);

// Anchor bits of the caption controls.
enum Anchor : uint32_t { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };
// A caption control's place on a form of `form` size, from its design
// place on a form of `design` size. A design size of 0 leaves the place.
Point PlaceCaptionControl(Point designPlace, Size control, uint32_t anchors, Size form, Size design);

enum class CaptionButton { Minimize, Maximize, Close };
enum class ButtonLook { Resting, Pressed, Hover };
// The picture slot a caption button shows. `restoreLook`: the maximize
// button stands for restore (the window is maximized or full screen).
int ButtonSlot(CaptionButton button, ButtonLook look, bool restoreLook);
// The built-in image a slot falls back to.
int BuiltInButtonImage(int slot);
inline constexpr int32_t kBuiltInButtonWidth = 16, kBuiltInButtonHeight = 14;
inline constexpr int kBuiltInButtonImages = 8;
// The built-in caption button images, 16 x 14 each.
SkinImage BuiltInButtonPicture(int image);

// Whether a press at a point of the skinned form drags it.
struct SkinDragInput {
    bool overCaptionLabel = false;
    bool overForm = false; // no caption control at the point
    bool maximizedOrFullScreen = false;
    bool dragWhenMaximized = false;
    bool clickToMove = false;
    int32_t cursorScreenY = 0;
    int32_t formTop = 0;
    int32_t edgeTopHeight = 0;
    bool cursorOutsideMovieArea = false;
};
bool SkinDragAllowed(const SkinDragInput& in);

// The items of the icon's system menu that are enabled.
struct IconMenuState {
    bool restore, maximize, size, move;
};
IconMenuState IconMenuItems(bool maximizedOrFullScreen, bool docked, bool resizable);

} // namespace ax
