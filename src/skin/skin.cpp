/*
 * Builds the skinned caption of the form on top of a TOrvFormEdge. That means minimize, maximize
 * and close buttons, an icon and a caption label, all drawn as graphic controls in controls_. The
 * constructor routes the frame's hit-test, drag-query and message callbacks here and leaves the
 * frame inactive. SetUpAtShow then loads the skin and button pictures, sets the controls up, and
 * only then activates the frame and places them. Afterwards BeforeMessage and OnMouse track
 * hovering and pressing through each control's pictures and turn releases into clicks.
 * SyncFullScreen and the polling timer keep the frame and hover state in step with full screen and
 * the cursor.
 */
#include "skin/skin.h"

#include <windowsx.h>

#include <algorithm>

#include "app/process_state.h"
#include "app/window_params.h"
#include "base/message_pump.h"
#include "skin/skin_drawing.h"

namespace ax {
namespace {

// Multiplied by 16 in SetUpIcon, this caps the icon side at 256 pixels.
constexpr int32_t kMaxIconSize = 16;
constexpr uint32_t kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8;

CaptionButton ButtonOf(int control) {
    // Any control other than minimize or maximize maps to Close, so callers pass only the three
    // buttons.
    return control == kImgMin   ? CaptionButton::Minimize
           : control == kImgMax ? CaptionButton::Maximize
                                : CaptionButton::Close;
}

bool IsButton(int control) { return control == kImgMin || control == kImgMax || control == kImgClose; }

Size FormSize(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    // The outer window size, not the client size, is what PlaceCaptionControls lays the controls
    // out against.
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

TSkin::TSkin(SkinContext context) : c_(std::move(context)), edge_(c_.window) {
    // The frame's includeDisabled flag is ignored: every visible control counts.
    edge_.ControlAt = [this](POINT p, bool) { return ControlAt(p); };
    edge_.OnDragQuery = [this](int control, bool& allow) { OrvFormEdge1DragQuery(control, allow); };
    edge_.BeforeMessage = [this](UINT m, WPARAM w, LPARAM l, LRESULT& r) { return BeforeMessage(m, w, l, r); };
    // Nothing is framed until the show step activates the frame.
    edge_.SetActive(false);
}

TSkin::~TSkin() = default;

void TSkin::SetUpAtShow(const PayloadRouter& payload) {
    const ProjectSettings& s = c_.settings;
    // The frame draws only its pieces and leaves the client area to the form.
    edge_.DrawBackground = false;
    if (s.Resizable() != 0) edge_.SetSizingWidth(s.SizingWidth());
    // Without skin use or a skin stream, the form stays unframed and the caption controls are
    // never set up, though a resizable form still gets its sizing width.
    if (s.UseSkin() != 1 || !payload.skinStream) return;
    try {
        LoadSkin(payload.skinStream->data, payload.skinExtension);
        if (payload.skinExtension == kBorderSchemeExtension) LoadButtonPayloads(payload);
    } catch (const std::exception& e) {
        // A skin that cannot be read leaves the window without frame.
        ShowExceptionBox(e.what());
        return;
    }
    SetUpButton(kImgMin, s.ShowMinButton() != 0, s.MinButtonLeft(), s.MinButtonTop(), uint32_t(s.MinButtonAnchors()),
                s.MinButtonTransparent() != 0, uint32_t(s.MinButtonTransparentColor()));
    SetUpButton(kImgMax, s.ShowMaxButton() != 0, s.MaxButtonLeft(), s.MaxButtonTop(), uint32_t(s.MaxButtonAnchors()),
                s.MaxButtonTransparent() != 0, uint32_t(s.MaxButtonTransparentColor()));
    SetUpButton(kImgClose, s.ShowCloseButton() != 0, s.CloseButtonLeft(), s.CloseButtonTop(),
                uint32_t(s.CloseButtonAnchors()), s.CloseButtonTransparent() != 0,
                uint32_t(s.CloseButtonTransparentColor()));
    SetUpIcon();
    SetUpCaptionLabel();
    // skinned_ is set before activation so SyncFullScreen may toggle the frame from now on.
    // Controls are placed last, against the framed window's size.
    skinned_ = true;
    edge_.SetActive(true);
    PlaceCaptionControls();
}

void TSkin::LoadSkin(std::span<const uint8_t> bytes, const std::string& kind) {
    if (kind == kBorderSchemeExtension) {
        edge_.LoadFromStream(bytes);
        return;
    }
    // Only the two known extensions load anything; other kinds leave the scheme and pictures as
    // they were.
    if (kind != kSkinFileExtension) return;
    const SkinFile file = ReadSkinFile(bytes);
    edge_.LoadFromStream(file.scheme);
    for (size_t slot = 0; slot < kButtonSlotCount; ++slot) {
        const auto& entry = file.buttons[slot];
        if (!entry) continue;
        ButtonPictures[slot].name = entry->className;
        try {
            // A slot keeps its class name even when decoding fails, so SetButtonPicture shows an
            // empty image rather than the built-in one.
            ButtonPictures[slot].picture = DecodePictureOfClass(entry->className, entry->data);
        } catch (const Error&) {
            ButtonPictures[slot].picture.reset(); // a named slot without picture shows an empty image
        }
    }
}

void TSkin::LoadButtonPayloads(const PayloadRouter& payload) {
    for (size_t slot = 0; slot < kButtonSlotCount; ++slot) {
        // A slot without a name keeps what LoadSkin gave it. A named slot is reset first, so a
        // missing stream or a failed read leaves it empty.
        if (payload.skinPictures[slot].empty()) continue;
        ButtonPictures[slot].name = payload.skinPictures[slot];
        ButtonPictures[slot].picture.reset();
        if (slot >= payload.buttonPictures.size() || !payload.buttonPictures[slot]) continue;
        try {
            const ButtonPictureData data = ReadButtonStream(payload.buttonPictures[slot]->data);
            ButtonPictures[slot].picture = DecodePictureOfClass(data.className, data.data);
        } catch (const Error&) {
            // The slot keeps its name and shows an empty image.
        }
    }
}

void TSkin::SetUpButton(CaptionControl control, bool show, int32_t left, int32_t top, uint32_t anchors,
                        bool transparent, uint32_t transparentColor) {
    GraphicControl& g = controls_[control];
    g.visible = show;
    // A hidden button keeps its earlier position and picture settings; only its visibility
    // changes.
    if (!show) return;
    g.design = {left, top};
    g.anchors = anchors;
    g.transparent = transparent;
    g.transparentColor = transparentColor;
    // Buttons start with their resting picture in the normal, not restored, look.
    SetButtonPicture(ButtonSlot(ButtonOf(control), ButtonLook::Resting, false), control);
}

void TSkin::SetUpIcon() {
    const int32_t size = c_.settings.IconSize();
    if (size <= 0) return;
    GraphicControl& g = controls_[kImgIcon];
    // Icons are made at most 256 pixels wide; a larger size from the record
    // would only ask the system for a huge bitmap.
    const int32_t side = std::min(size, kMaxIconSize) * 16;
    g.design = {c_.settings.IconLeft(), c_.settings.IconTop()};
    g.anchors = kAnchorLeft | kAnchorTop;
    g.bounds = {g.design.x, g.design.y, g.design.x + side, g.design.y + side};
    icon_.reset(
        static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, side, side, LR_VGACOLOR)));
    // Without a MAINICON resource of that size, the system's application icon is used.
    if (!icon_) icon_.reset(::CopyIcon(::LoadIconA(nullptr, IDI_APPLICATION)));
    g.visible = true;
}

void TSkin::SetUpCaptionLabel() {
    const ProjectSettings& s = c_.settings;
    GraphicControl& g = controls_[kCaptionLabel];
    g.visible = s.ShowCaptionLabel() != 0;
    if (!g.visible) return;
    g.design = {s.CaptionLabelLeft(), s.CaptionLabelTop()};
    g.anchors = uint32_t(s.CaptionLabelAnchors());
    captionText_ = s.WindowCaption();
    const uint32_t style = uint32_t(s.CaptionFontStyle());
    // The style bits choose weight, italic, underline and strike-out. If font creation fails, the
    // stock GUI font is used both here and in PaintWindow.
    captionFont_.reset(::CreateFontA(s.CaptionFontHeight(), 0, 0, 0, (style & kFontBold) ? FW_BOLD : FW_NORMAL,
                                     (style & kFontItalic) != 0, (style & kFontUnderline) != 0,
                                     (style & kFontStrikeOut) != 0, s.CaptionFontCharset(), OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, s.CaptionFontName().c_str()));
    // The label takes the size of its text.
    WindowDC dc(c_.window);
    SIZE extent{};
    ScopedSelectObject font(dc.get(), captionFont_ ? captionFont_.get() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32A(dc.get(), captionText_.c_str(), int(captionText_.size()), &extent);
    // The label's bounds are its design point plus the text extent in its font.
    g.bounds = {g.design.x, g.design.y, g.design.x + extent.cx, g.design.y + extent.cy};
}

void TSkin::PlaceCaptionControls() {
    const Size form = FormSize(c_.window);
    const Size design{c_.settings.SkinDesignWidth(), c_.settings.SkinDesignHeight()};
    for (GraphicControl& g : controls_) {
        const Size size{g.bounds.Width(), g.bounds.Height()};
        // Each control keeps its size and gets a new position from its design point and anchors,
        // comparing the form's current size with the skin's design size.
        const Point at = PlaceCaptionControl(g.design, size, g.anchors, form, design);
        g.bounds = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    }
    ::InvalidateRect(c_.window, nullptr, FALSE);
}

void TSkin::SetButtonPicture(int slot, CaptionControl control) {
    GraphicControl& g = controls_[control];
    const ButtonPicture& entry = ButtonPictures[size_t(slot)];
    SkinImage picture;
    // A named slot shows its loaded picture or nothing. An unnamed slot falls back to the built-in
    // picture.
    if (!entry.name.empty())
        picture = entry.picture ? *entry.picture : SkinImage{};
    else
        picture = BuiltInButtonPicture(BuiltInButtonImage(slot));
    g.picture = SkinBitmap(picture);
    // The image sizes itself to its picture; an empty one keeps its size.
    if (!picture.Empty()) {
        // For example, bounds starting at left 10 with a 20-pixel picture end at 30. An empty
        // picture keeps its bounds unless it has no width yet, in which case it takes the built-in
        // button size.
        g.bounds.right = g.bounds.left + picture.width;
        g.bounds.bottom = g.bounds.top + picture.height;
    } else if (g.bounds.Width() == 0) {
        g.bounds.right = g.bounds.left + kBuiltInButtonWidth;
        g.bounds.bottom = g.bounds.top + kBuiltInButtonHeight;
    }
    Invalidate(control);
}

// Maximized or full screen windows use the restore variants of the button pictures.
bool TSkin::RestoreLook() const { return ::IsZoomed(c_.window) || (c_.fullScreen && c_.fullScreen()); }

void TSkin::ShowPicture(CaptionControl control, ButtonLook look) {
    SetButtonPicture(ButtonSlot(ButtonOf(control), look, RestoreLook()), control);
}

void TSkin::ShowRestingPicture(int control) {
    if (IsButton(control)) ShowPicture(CaptionControl(control), ButtonLook::Resting);
}

void TSkin::ShowHoverPicture(int control) {
    if (IsButton(control)) ShowPicture(CaptionControl(control), ButtonLook::Hover);
}

void TSkin::Invalidate(CaptionControl control) {
    const Rect& b = controls_[control].bounds;
    const RECT r{b.left, b.top, b.right, b.bottom};
    ::InvalidateRect(c_.window, &r, FALSE);
}

int TSkin::ControlAt(POINT p) const {
    if (!FrameActive()) return kNoControl;
    // The first visible control in index order that contains the point wins. An inactive frame has
    // no controls.
    for (int i = 0; i < kCaptionControlCount; ++i)
        if (controls_[size_t(i)].visible && Contains(controls_[size_t(i)].bounds, {p.x, p.y})) return i;
    return kNoControl;
}

void TSkin::PaintWindow(HDC dc) {
    // Nothing is painted in full screen. The frame goes first so the controls draw over it.
    if (!FrameActive() || (c_.fullScreen && c_.fullScreen())) return;
    edge_.PaintFrame(dc);
    for (int i = 0; i < kCaptionControlCount; ++i) {
        const GraphicControl& g = controls_[size_t(i)];
        if (!g.visible) continue;
        if (i == kImgIcon) {
            if (icon_)
                ::DrawIconEx(dc, g.bounds.left, g.bounds.top, icon_.get(), g.bounds.Width(), g.bounds.Height(), 0,
                             nullptr, DI_NORMAL);
        } else if (i == kCaptionLabel) {
            // The label is drawn on a transparent background in the project's colour, and the DC's
            // mode and colour are put back afterwards.
            const int mode = ::SetBkMode(dc, TRANSPARENT);
            const COLORREF colour = ::SetTextColor(dc, COLORREF(c_.settings.CaptionFontColor()));
            ScopedSelectObject font(dc, captionFont_ ? captionFont_.get() : ::GetStockObject(DEFAULT_GUI_FONT));
            ::TextOutA(dc, g.bounds.left, g.bounds.top, captionText_.c_str(), int(captionText_.size()));
            ::SetTextColor(dc, colour);
            ::SetBkMode(dc, mode);
        } else {
            g.picture.DrawInto(dc, g.bounds, g.transparent, g.transparentColor);
        }
    }
}

void TSkin::PollingTimerTimer() {
    SyncFullScreen();
    // This covers the cursor leaving a hovered button without a further mouse message. It only
    // runs while a button is hovered and nothing holds the mouse capture.
    if (HoveredCaptionButton == kNoControl || ::GetCapture()) return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const bool overWindow = ::WindowFromPoint(cursor) == c_.window;
    ::ScreenToClient(c_.window, &cursor);
    // The hover stays only while the cursor is over this window and still on the same control.
    if (overWindow && ControlAt(cursor) == HoveredCaptionButton) return;
    ShowRestingPicture(HoveredCaptionButton);
    HoveredCaptionButton = kNoControl;
}

void TSkin::SyncFullScreen() {
    const bool fullScreen = c_.fullScreen && c_.fullScreen();
    // It only acts after a successful skin setup and only when the full screen state changes.
    if (!skinned_ || fullScreen == hiddenForFullScreen_) return;
    hiddenForFullScreen_ = fullScreen;
    edge_.SetActive(!fullScreen);
    if (fullScreen) return;
    PlaceCaptionControls();
    // The movie goes back inside the frame: the form lays it out on a size change.
    RECT client{};
    ::GetClientRect(c_.window, &client);
    ::SendMessageA(c_.window, WM_SIZE, ::IsZoomed(c_.window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(client.right, client.bottom));
}

void TSkin::OrvFormEdge1DragQuery(int control, bool& allowDragging) {
    // The hit test is where a point over a control first shows up, so the hover picture is
    // switched here while no capture is held.
    if (!::GetCapture() && control != HoveredCaptionButton) {
        ShowRestingPicture(HoveredCaptionButton);
        HoveredCaptionButton = control;
        ShowHoverPicture(control);
    }
    const ProjectSettings& s = c_.settings;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT bounds{};
    ::GetWindowRect(c_.window, &bounds);
    POINT client = cursor;
    ::ScreenToClient(c_.window, &client);
    SkinDragInput in;
    in.overCaptionLabel = control == kCaptionLabel;
    in.overForm = control == kNoControl;
    in.maximizedOrFullScreen = RestoreLook();
    in.dragWhenMaximized = s.DragWhenMaximized() != 0;
    in.clickToMove = s.ClickToMove() != 0;
    in.cursorScreenY = cursor.y;
    in.formTop = bounds.top;
    in.edgeTopHeight = edge_.Scheme().pictures[kFrameEdgeTop].height;
    in.cursorOutsideMovieArea = !Contains(MovieArea(), {client.x, client.y});
    // The project's drag rules decide, given where the cursor is relative to the caption label,
    // the form, the top edge and the movie area.
    allowDragging = SkinDragAllowed(in);
}

bool TSkin::BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_SIZE:
        SyncFullScreen();
        PlaceCaptionControls();
        // Returning false lets the frame redo itself for the new size after the controls are
        // placed.
        return false;
    case WM_NCMOUSEMOVE:
        // The mouse is over the non-client area, so no caption button can stay hovered.
        if (HoveredCaptionButton != kNoControl) {
            ShowRestingPicture(HoveredCaptionButton);
            HoveredCaptionButton = kNoControl;
        }
        return false;
    case kRefreshMaxButton:
        if (controls_[kImgMax].visible)
            SetButtonPicture(ButtonSlot(CaptionButton::Maximize, ButtonLook::Resting, !!::IsZoomed(c_.window)),
                             kImgMax);
        return false;
    case WM_NCLBUTTONDBLCLK: {
        if (!FrameActive()) return false;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(c_.window, &p);
        // While framed, every non-client double-click is consumed. Only one above the movie area
        // maximizes or restores, so the system's own double-click action never runs.
        if (p.y < MovieArea().top && c_.maximizeOrRestore) c_.maximizeOrRestore();
        return true;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) != HTCLIENT) return false;
        {
            POINT p{};
            ::GetCursorPos(&p);
            ::ScreenToClient(c_.window, &p);
            // Only points over a caption control get the arrow; the rest keep the form's cursor.
            if (ControlAt(p) == kNoControl) return false;
        }
        ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); // IDC_ARROW
        result = TRUE;
        return true;
    default:
        // Mouse messages in this range go to the caption controls; anything else goes on to the
        // frame.
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL) return OnMouse(message, wParam, lParam);
        return false;
    }
}

// Mouse messages of the caption controls: the pressed control keeps the
// mouse until the button is released; a release over it is a click.
bool TSkin::OnMouse(UINT message, WPARAM, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // While a control holds the capture, it receives every mouse message, even away from its
    // bounds.
    const int control = captured_ != kNoControl ? captured_ : ControlAt(p);
    if (control == kNoControl) return false;
    // With the mouse switched off the controls do not react either.
    if (c_.switches.MouseInteraction != 1) return true;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A double-click on the caption label maximizes or restores instead of pressing it.
        if (message == WM_LBUTTONDBLCLK && control == kCaptionLabel && c_.maximizeOrRestore) {
            c_.maximizeOrRestore();
            return true;
        }
        captured_ = control;
        ::SetCapture(c_.window);
        // The maximize button picks its pressed slot by whether the window is zoomed or minimized.
        // The other buttons use their pressed look, and the icon and label just take the capture.
        if (control == kImgMax)
            SetButtonPicture(::IsZoomed(c_.window) || ::IsIconic(c_.window) ? 5 : 3, kImgMax);
        else if (IsButton(control))
            ShowPicture(CaptionControl(control), ButtonLook::Pressed);
        return true;
    case WM_LBUTTONUP: {
        // A release without a pressed control is consumed and does nothing else.
        if (captured_ == kNoControl) return true;
        captured_ = kNoControl;
        ::ReleaseCapture();
        if (control == kImgMax)
            SetButtonPicture(::IsZoomed(c_.window) || ::IsIconic(c_.window) ? 4 : 2, kImgMax);
        else
            ShowRestingPicture(control);
        // A click only counts when the release lands inside the pressed control; dragging off and
        // releasing cancels it.
        if (Contains(controls_[size_t(control)].bounds, {p.x, p.y})) Click(CaptionControl(control));
        return true;
    }
    case WM_MOUSEMOVE:
        if (captured_ == kNoControl && !::GetCapture() && control != HoveredCaptionButton) {
            ShowRestingPicture(HoveredCaptionButton);
            HoveredCaptionButton = control;
            ShowHoverPicture(control);
        }
        return true;
    default:
        return true;
    }
}

void TSkin::Click(CaptionControl control) {
    switch (control) {
    case kImgMin:
        if (c_.minimize) c_.minimize();
        break;
    case kImgMax:
        // Docked forms are not maximized from this button. Pending messages are handled so the new
        // size is applied before returning.
        if (!AnyDockFlag(c_.settings) && c_.maximizeOrRestore) {
            c_.maximizeOrRestore();
            ProcessPendingMessages();
        }
        break;
    case kImgClose:
        ::PostMessageA(c_.window, WM_CLOSE, 0, 0);
        break;
    case kImgIcon:
        imgIconClick();
        break;
    default:
        break;
    }
}

// The system menu's items in a popup of our own: the system sets the states
// of its own system menu from the window's caption boxes and frame as it
// pops up, which a skinned window has none of, so the items would not show
// what the skin allows.
void TSkin::imgIconClick() {
    // The menu opens at the client's left edge, level with the top of the movie area.
    POINT at{0, MovieArea().top};
    ::ClientToScreen(c_.window, &at);
    // The form has a system menu only while it is up.
    const LONG style = ::GetWindowLongA(c_.window, GWL_STYLE);
    ::SetWindowLongA(c_.window, GWL_STYLE, style | WS_SYSMENU);
    const HWND window = c_.window;
    // The ScopeExit puts the original style back on every return, including the early one below.
    ScopeExit restoreStyle([window, style] { ::SetWindowLongA(window, GWL_STYLE, style); });
    HMENU system = ::GetSystemMenu(c_.window, FALSE);
    UniqueMenu menu(::CreatePopupMenu());
    if (!system || !menu) return;
    const int count = ::GetMenuItemCount(system);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = sizeof text - 1;
        if (!::GetMenuItemInfoA(system, UINT(i), TRUE, &item)) continue;
        // Separators are copied without text; other items keep their type, command and text, in
        // the same order.
        item.fMask = MIIM_FTYPE | MIIM_ID | (item.fType & MFT_SEPARATOR ? 0 : MIIM_STRING);
        item.dwTypeData = text;
        ::InsertMenuItemA(menu.get(), UINT(i), TRUE, &item);
    }
    // Four items are enabled or greyed to match the skin's state, the dock flags and whether the
    // form is resizable.
    const IconMenuState items = IconMenuItems(RestoreLook(), AnyDockFlag(c_.settings), c_.settings.Resizable() != 0);
    const auto enable = [&menu](UINT item, bool on) {
        ::EnableMenuItem(menu.get(), item, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(SC_RESTORE, items.restore);
    enable(SC_MAXIMIZE, items.maximize);
    enable(SC_SIZE, items.size);
    enable(SC_MOVE, items.move);
    const UINT command =
        UINT(::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, c_.window, nullptr));
    // TPM_RETURNCMD returns the chosen command, or 0 when the menu is dismissed. The command is
    // posted as a system command, so the form handles it as usual.
    if (command) ::PostMessageA(c_.window, WM_SYSCOMMAND, command, 0);
}

} // namespace ax
