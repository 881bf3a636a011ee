#pragma once
// The main form's skin: the frame component OrvFormEdge1 loaded from the
// session's skin payload, and the caption controls drawn on the frame (the
// minimize, maximize/restore and close buttons, the caption label and the
// icon with its system menu), with their pictures and mouse behaviour.
#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/unique_handle.h"
#include "payload/payload_router.h"
#include "payload/settings_record.h"
#include "settings/user_switches.h"
#include "skin/orv_form_edge.h"

namespace ax {

using UniqueIcon = UniqueHandle<SimpleHandleTraits<HICON, nullptr, ::DestroyIcon>>;

// Posted after a maximize or restore: the maximize button shows its resting look again.
inline constexpr UINT kRefreshMaxButton = WM_USER + 101;

struct SkinContext {
    HWND window;
    ProjectSettings& settings;
    const UserSwitches& switches;
    std::function<bool()> fullScreen;
    std::function<void()> minimize;          // the minimize menu command
    std::function<void()> maximizeOrRestore; // the maximize menu command
};

// The caption controls, in the order they are looked for under a point.
enum CaptionControl { kImgMin, kImgMax, kImgClose, kImgIcon, kCaptionLabel, kCaptionControlCount };

struct ButtonPicture {
    std::string name; // empty: the built-in image
    std::optional<SkinImage> picture;
};

class TSkin {
public:
    explicit TSkin(SkinContext context);
    ~TSkin();
    TSkin(const TSkin&) = delete;
    TSkin& operator=(const TSkin&) = delete;

    // The show step's skin: loads the payload's skin, places and styles the
    // caption controls and activates the frame. A skin that cannot be read
    // is reported, and the form goes on without it.
    void SetUpAtShow(const PayloadRouter& payload);

    bool FrameActive() const { return edge_.Active() && edge_.Hooked(); }
    // The movie area in client coordinates.
    Rect MovieArea() const { return edge_.ClientArea(); }
    // The frame and the caption controls, for the form's paint.
    void PaintWindow(HDC dc);
    // Every 20 ms: hover pictures that the pointer left, and the frame
    // following the full-screen state.
    void PollingTimerTimer();

    std::array<ButtonPicture, kButtonSlotCount> ButtonPictures;
    // The caption button showing its hover picture, or kNoControl.
    int HoveredCaptionButton = kNoControl;

private:
    struct GraphicControl {
        bool visible = false;
        Point design; // the place the project gives, for the design size
        uint32_t anchors = kAnchorLeft | kAnchorTop;
        Rect bounds; // where it is now, in client coordinates
        SkinBitmap picture;
        bool transparent = false;
        uint32_t transparentColor = 0;
    };

    void LoadSkin(std::span<const uint8_t> bytes, const std::string& kind);
    void LoadButtonPayloads(const PayloadRouter& payload);
    void SetUpButton(CaptionControl control, bool show, int32_t left, int32_t top, uint32_t anchors, bool transparent,
                     uint32_t transparentColor);
    void SetUpIcon();
    void SetUpCaptionLabel();
    void PlaceCaptionControls();
    void SetButtonPicture(int slot, CaptionControl control);
    void ShowPicture(CaptionControl control, ButtonLook look);
    void ShowRestingPicture(int control);
    void ShowHoverPicture(int control);
    bool RestoreLook() const;
    int ControlAt(POINT p) const;
    bool BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void Click(CaptionControl control);
    void imgIconClick();
    void OrvFormEdge1DragQuery(int control, bool& allowDragging);
    void SyncFullScreen();
    void Invalidate(CaptionControl control);

    SkinContext c_;
    TOrvFormEdge edge_;
    std::array<GraphicControl, kCaptionControlCount> controls_;
    int captured_ = kNoControl;
    bool skinned_ = false; // the skin was set up at show time
    bool hiddenForFullScreen_ = false;
    std::string captionText_;
    UniqueGdiObject captionFont_;
    UniqueIcon icon_;
};

} // namespace ax
