#pragma once
// The Flash control as the runtime uses it: created by its class id, checked
// for its version, fed the movie from memory, drawn windowless.
#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <functional>
#include <optional>
#include <string>

#include "base/com_ptr.h"
#include "flashhost/flash_site.h"
#include "flashhost/global_stream.h"
#include "shockwave_flash.h"

namespace ax {

class FlashEventSink;

class TShockwaveFlash {
public:
    explicit TShockwaveFlash(HWND parent);
    ~TShockwaveFlash();
    TShockwaveFlash(const TShockwaveFlash&) = delete;
    TShockwaveFlash& operator=(const TShockwaveFlash&) = delete;

    // False when no control of the class can be made.
    bool Create();
    void Destroy();
    bool Exists() const { return bool(flash_); }

    // The control's interface as it is, no reference added.
    axplayer::IShockwaveFlash* Interface() const { return flash_.get(); }
    long FlashVersion() const;
    void SetVariable(const std::string& name, const std::string& value);
    // Nothing when the player cannot answer.
    std::optional<std::string> GetVariable(const std::string& name) const;
    void SetScale(const wchar_t* scale);
    void TCallLabel(const std::string& target, const std::string& label);
    void Play();
    void Stop();
    void Back();
    void Forward();
    void Rewind();
    bool Playing() const;
    void SetZoomRect(long left, long top, long right, long bottom);
    void SetWMode(const wchar_t* mode);
    void SetBackgroundColor(long rgb);
    void SetQuality(int quality);
    void SetQuality2(const wchar_t* quality);
    void SetLoop(bool loop);
    bool Loop() const;
    std::wstring Quality2() const;
    // Percent of the current view; 0 shows the whole movie.
    void Zoom(int factor);
    void SetMenu(bool menu);
    int ScaleMode() const;

    // Loads the movie from its block (8 reserved bytes, then the SWF) without
    // copying it, and frees the block.
    void LoadMovie(GlobalStream& movie);

    // In-place activation at `bounds` of the parent's client area: with a
    // window of its own until the windowless switch is set, windowless after.
    void Activate(const RECT& bounds);
    // Closes the control's window (the control keeps its movie).
    void DropWindow();
    void SetWindowlessSwitch() { site_->WindowlessSwitch = true; }
    bool WindowlessSwitch() const { return site_->WindowlessSwitch; }
    // Ends the control's in-place user interface (its menus and focus); it stays active.
    void UIDeactivate();
    void UIActivate();
    // Tells a UI-active control that its document window was (de)activated.
    void DocWindowActivate(bool active);
    // Tells a UI-active control that its frame window was (de)activated.
    void FrameWindowActivate(bool active);
    void SetBounds(const RECT& bounds);
    const RECT& Bounds() const { return site_->Bounds; }
    // Called whenever the control asks for a repaint, with the rectangle it
    // asks for in the parent's client area (null: all of it).
    void OnRepaintAsked(std::function<void(const RECT*)> callback) { site_->RepaintAsked = std::move(callback); }
    HWND Window() const;

    // The windowless message entry, when the control offers one.
    IOleInPlaceObjectWindowless* WindowlessObject() const;
    // Draws the current frame into a DC, stretched to `bounds`.
    void Draw(HDC dc, const RECT& bounds);
    // The same through OleDraw, as a container draws an object it holds.
    void OleDrawInto(HDC dc, const RECT& bounds);

    std::function<void(const std::string& command, const std::string& args)> OnFSCommand;

private:
    HWND parent_;
    ComPtr<FlashSite> site_;
    ComPtr<IOleObject> object_;
    ComPtr<axplayer::IShockwaveFlash> flash_;
    ComPtr<IViewObjectEx> view_;
    ComPtr<IConnectionPoint> eventPoint_;
    ComPtr<FlashEventSink> events_;
    DWORD eventCookie_ = 0;
};

} // namespace ax
