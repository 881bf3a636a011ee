/*
 * Builds and drives the start-up progress window with raw Win32 calls: a red message label, a
 * progress bar for the whole session, and a panel above the label that carries a second copy of
 * the text in the normal colour. SetText sizes the labels, window, bar and panel to the text.
 * SetSessionProgress moves the bar, and SetFileProgress changes the panel's width so the second
 * copy covers more or less of the red one. The window procedure finds the object through
 * GWLP_USERDATA, which is set at WM_NCCREATE and cleared at WM_NCDESTROY. Every public method does
 * nothing when the window could not be created.
 */
#include "ui/frm_progress.h"

#include <commctrl.h>

#include "base/file_system.h"
#include "base/message_pump.h"
#include "ui/progress_layout.h"

namespace ax {
namespace {

constexpr int kClientWidth = 424, kClientHeight = 65;
constexpr int kLabelLeft = 8, kLabelTop = 12;
constexpr int kBarLeft = 8, kBarTop = 40, kBarWidth = 150, kBarHeight = 16;
constexpr int kPanelLeft = 8, kPanelHeight = 35;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN; // no system menu: no border icons
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

void RegisterProgressClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSA wc{};
    // Registers the class only once per instance; later forms reuse it.
    if (::GetClassInfoA(instance, kProgressWindowClass, &wc)) return;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kProgressWindowClass;
    ::RegisterClassA(&wc);
}

// Every control gets its font here, because child windows do not take the parent's font.
HWND Child(const char* className, DWORD style, HWND parent, int left, int top, int width, int height, HGDIOBJ font) {
    HWND child = ::CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, left, top, width, height, parent,
                                   nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ::SendMessageA(child, WM_SETFONT, WPARAM(font), FALSE);
    return child;
}

// -1 when it cannot be read.
int64_t ProgramFileSize() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(CurrentExecutablePath().c_str(), GetFileExInfoStandard, &data)) return -1;
    // Joins the two 32-bit halves of the file size.
    return int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

void SetClientSize(HWND window, int width, int height) {
    // Turns the wanted client size into a window size for the window's current styles. FALSE means
    // it has no menu bar.
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongA(window, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongA(window, GWL_EXSTYLE)));
    ::SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

TfrmProgress::TfrmProgress(HWND owner, const std::string& caption, const Rect& monitorRect)
    : monitorRect_(monitorRect) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    RegisterProgressClass(instance, WindowProc);
    // this goes in as the creation parameter, and WindowProc stores it at WM_NCCREATE. The window
    // starts at size 0 and is sized by SetClientSize below.
    window_.reset(::CreateWindowExA(kExStyle, kProgressWindowClass, caption.c_str(), kStyle, monitorRect.left,
                                    monitorRect.top, 0, 0, owner, nullptr, instance, this));
    if (!window_) return;
    SetClientSize(window_.get(), kClientWidth, kClientHeight);
    formFont_.reset(::CreateFontA(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif"));
    labelFont_.reset(::CreateFontA(17, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif"));
    const DWORD label = SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS;
    // Both labels start at 0 x 0; SetText gives them the size of the text.
    messageLabel1_ = Child("STATIC", label, window_.get(), kLabelLeft, kLabelTop, 0, 0, labelFont_.get());
    progressBar1_ = Child(PROGRESS_CLASSA, 0, window_.get(), kBarLeft, kBarTop, kBarWidth, kBarHeight, formFont_.get());
    ::SendMessageA(progressBar1_, PBM_SETRANGE32, 0, 100);
    ::SendMessageA(progressBar1_, PBM_SETSTEP, 1, 0);
    // The panel lies over the red label and clips the second one.
    trickPanel_ = Child("STATIC", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, window_.get(), kPanelLeft, 0, 80, kPanelHeight,
                        formFont_.get());
    ::SetWindowPos(trickPanel_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The second label sits at the panel's left and kLabelTop. Since the panel is at kPanelLeft =
    // kLabelLeft and top 0, it lies exactly over the first label, and the panel's width decides
    // how much of it shows.
    messageLabel2_ = Child("STATIC", label, trickPanel_, 0, kLabelTop, 0, 0, labelFont_.get());
}

TfrmProgress::~TfrmProgress() = default;

void TfrmProgress::SetText(const std::string& text) {
    if (!window_) return;
    ::SetWindowTextA(messageLabel1_, text.c_str());
    ::SetWindowTextA(messageLabel2_, text.c_str());
    // The labels size themselves to the text.
    SIZE extent{};
    {
        // Measures with the label's font in the label's own DC, and releases both before the
        // controls are resized.
        WindowDC dc(messageLabel1_);
        ScopedSelectObject select(dc.get(), labelFont_.get());
        ::GetTextExtentPoint32A(dc.get(), text.c_str(), int(text.size()), &extent);
    }
    for (HWND label : {messageLabel1_, messageLabel2_})
        ::SetWindowPos(label, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT bar{};
    ::GetWindowRect(progressBar1_, &bar);
    // The layout's full width becomes the width of both the bar and the panel. The client height
    // is kept as it is.
    const ProgressTextLayout layout = LayOutProgressText(kLabelLeft, extent.cx, bar.right - bar.left);
    fullWidth_ = layout.fullWidth;
    RECT client{};
    ::GetClientRect(window_.get(), &client);
    SetClientSize(window_.get(), layout.clientWidth, client.bottom);
    ::SetWindowPos(progressBar1_, nullptr, 0, 0, fullWidth_, kBarHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageA(progressBar1_, PBM_SETPOS, 0, 0);
    ::SetWindowPos(trickPanel_, nullptr, 0, 0, fullWidth_, kPanelHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Unlike SetFileProgress, this does not pump messages, so the bar repaints at the next pump.
void TfrmProgress::SetSessionProgress(int32_t percent) {
    if (window_) ::SendMessageA(progressBar1_, PBM_SETPOS, WPARAM(percent), 0);
}

void TfrmProgress::SetFileProgress(int32_t percent) {
    // Pumping messages here lets the panel's new width paint while a single large file is still
    // being written.
    if (!window_) return;
    ::SetWindowPos(trickPanel_, nullptr, 0, 0, FileProgressCover(percent, fullWidth_), kPanelHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ProcessPendingMessages();
}

void TfrmProgress::Show() {
    if (!window_) return;
    RECT bounds{};
    ::GetWindowRect(window_.get(), &bounds);
    const Origin at = CentredOnMonitor(monitorRect_, bounds.right - bounds.left, bounds.bottom - bounds.top);
    ::SetWindowPos(window_.get(), nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(window_.get(), SW_SHOW);
}

void TfrmProgress::ShowForPass() {
    Show();
    ProcessPendingMessages();
    // Gets -1 when the program's size cannot be read. Otherwise the hold is ten 100 ms sleeps,
    // pumping messages before each so the window stays painted.
    if (!HoldProgressBriefly(ProgramFileSize())) return;
    for (int i = 0; i < 10; ++i) {
        ProcessPendingMessages();
        ::Sleep(100);
    }
}

void TfrmProgress::Connect(TOrvExeAppender& reader) {
    // The callbacks hold this, so the form must outlive the reader's calls to them. Their bool&
    // arguments are left untouched.
    reader.OnProgress = [this](TOrvExeAppender&, const std::string&, int percent, bool&) {
        SetSessionProgress(percent);
    };
    reader.OnProgressFile = [this](TOrvExeAppender& sender, const std::string&, int percent, bool&) {
        SetFileProgress(ShownFileProgress(percent, sender.CurrentFileSize));
    };
}

LRESULT CALLBACK TfrmProgress::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE comes before the pointer is stored; messages sent before it go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TfrmProgress*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcA(window, message, wParam, lParam);
    return self->OnMessage(window, message, wParam, lParam);
}

LRESULT TfrmProgress::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Returning 0 keeps DefWindowProc from destroying the window; it is only hidden.
    case WM_CLOSE:
        // Closing only marks the start-up for stopping once the pass is over.
        ::ShowWindow(window, SW_HIDE);
        cancelled_ = true;
        return 0;
    case WM_CTLCOLORSTATIC:
        // Only the first label gets red text, so the copy on the panel and the panel itself keep
        // the default colours.
        if (HWND(lParam) == messageLabel1_) {
            HDC dc = HDC(wParam);
            ::SetTextColor(dc, RGB(255, 0, 0));
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            return LRESULT(::GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    // Clearing the pointer means no message that arrives after the window is gone can reach this
    // object.
    case WM_NCDESTROY:
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace ax
