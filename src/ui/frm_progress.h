#pragma once
// The progress window of the start-up's main extraction pass. The bar shows
// the whole session; for a large file a cover in the normal colour grows
// from the left over the red message: both labels hold the same text, and
// the panel that carries the second one clips it.
#include <windows.h>

#include <string>

#include "app/window_placement.h"
#include "base/unique_handle.h"
#include "payload/orv_exe_appender.h"

namespace ax {

inline constexpr char kProgressWindowClass[] = "TfrmProgress";

class TfrmProgress {
public:
    // Created hidden, at the monitor's top-left corner.
    TfrmProgress(HWND owner, const std::string& caption, const Rect& monitorRect);
    ~TfrmProgress();
    TfrmProgress(const TfrmProgress&) = delete;
    TfrmProgress& operator=(const TfrmProgress&) = delete;

    void SetText(const std::string& text);
    void SetSessionProgress(int32_t percent);
    void SetFileProgress(int32_t percent);
    // The show handler centres the window on the monitor.
    void Show();
    // Shows it before the pass, held up about a second when the program is
    // small enough to be written in a flash.
    void ShowForPass();
    // The reader's progress goes to the bar and the cover.
    void Connect(TOrvExeAppender& reader);
    // The user closed the window; the pass goes on regardless.
    bool Cancelled() const { return cancelled_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Rect monitorRect_;
    UniqueGdiObject formFont_, labelFont_; // outlive the window whose controls use them
    UniqueWindow window_;
    HWND messageLabel1_ = nullptr, messageLabel2_ = nullptr, trickPanel_ = nullptr, progressBar1_ = nullptr;
    int32_t fullWidth_ = 0;
    bool cancelled_ = false;
};

} // namespace ax
