#include "settings/setup_dialog.h"

#include <algorithm>
#include <string>

namespace ax {
namespace {

constexpr int kFirstBoxId = 100, kFirstLabelId = 200;

// Check box order, with the switch, the label text and the policy that hides it.
struct SwitchRow {
    int32_t UserSwitches::*value;
    std::string (ProjectSettings::*label)() const;
};
constexpr std::array<SwitchRow, kSetupSwitchCount> kRows = {{
    {&UserSwitches::MouseInteraction, &ProjectSettings::SetupLabelMouseInteraction},
    {&UserSwitches::KeyboardInteraction, &ProjectSettings::SetupLabelKeyboardInteraction},
    {&UserSwitches::DisplayRight, &ProjectSettings::SetupLabelDisplayRight},
    {&UserSwitches::Mute, &ProjectSettings::SetupLabelMute},
    {&UserSwitches::AudioMute, &ProjectSettings::SetupLabelMidiMute},
    {&UserSwitches::Desktop_Icon, &ProjectSettings::SetupLabelDesktopIcon},
    {&UserSwitches::SystemTray_Icon, &ProjectSettings::SetupLabelSystemTrayIcon},
    {&UserSwitches::AlwaysOnTop, &ProjectSettings::SetupLabelAlwaysOnTop},
    {&UserSwitches::WindowsStartup, &ProjectSettings::SetupLabelWindowsStartup},
}};

// Shown when the policy leaves the switch to the user; a forced switch is
// hidden (run at start-up is hidden only when forced off).
bool RowShown(const ProjectSettings& s, int row) {
    const int32_t policies[] = {s.MouseInteractionPolicy(),
                                s.KeyboardInteractionPolicy(),
                                s.KeepFlashMenuItems(),
                                s.SoundPolicy(),
                                s.MusicPolicy(),
                                s.DesktopIconPolicy(),
                                s.TrayIconPolicy(),
                                s.AlwaysOnTopPolicy()};
    if (row == 8) return s.StartupOption() != 0;
    return policies[row] == 2;
}

UniqueGdiObject FontOf(const SetupFont& f, bool bold) {
    const int height = f.height != 0 ? f.height : -11;
    return UniqueGdiObject(::CreateFontA(height, 0, 0, 0, (bold || (f.style & 1)) ? FW_BOLD : FW_NORMAL,
                                         (f.style & 2) != 0, (f.style & 4) != 0, (f.style & 8) != 0, DEFAULT_CHARSET, 0,
                                         0, 0, 0, f.name.empty() ? "MS Sans Serif" : f.name.c_str()));
}

COLORREF Colour(int32_t value) { return COLORREF(value) & 0xFFFFFF; }

} // namespace

SetupDialog::SetupDialog(HWND owner, const ProjectSettings& settings, const UserSwitches& switches,
                         std::function<void(const UserSwitches&)> saved, std::function<void()> closed)
    : settings_(settings), switches_(switches), saved_(std::move(saved)), closed_(std::move(closed)) {
    Create(owner);
}

SetupDialog::~SetupDialog() {
    if (window_) {
        ::SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void SetupDialog::Create(HWND owner) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIconA(instance, "MAINICON");
    wc.lpszClassName = kSetupWindowClass;
    ::RegisterClassA(&wc);
    background_.reset(::CreateSolidBrush(Colour(settings_.SetupColor())));
    separatorBrush_.reset(::CreateSolidBrush(Colour(settings_.SetupSeparatorColor())));
    const int width = std::max(settings_.SetupWidth(), 338), height = std::max(settings_.SetupHeight(), 120);
    const std::string caption = settings_.SetupCaption();
    window_ = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kSetupWindowClass, caption.c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, owner, nullptr, instance,
                                nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const auto child = [&](const char* cls, const std::string& text, DWORD style, int id) {
        return ::CreateWindowExA(0, cls, text.c_str(), WS_CHILD | style, 0, 0, 10, 10, window_,
                                 reinterpret_cast<HMENU>(intptr_t(id)), instance, nullptr);
    };
    fonts_[kSetupSwitchCount] = FontOf(settings_.SetupFonts(kSetupSwitchCount), true);
    header_ = child("STATIC", settings_.SetupHeaderText(), WS_VISIBLE | SS_CENTER, 1);
    ::SendMessageA(header_, WM_SETFONT, WPARAM(fonts_[kSetupSwitchCount].get()), FALSE);
    icon_ = child("STATIC", "", WS_VISIBLE | SS_ICON, 2);
    ::SendMessageA(icon_, STM_SETICON, WPARAM(wc.hIcon), 0);
    separator_ = child("STATIC", "", WS_VISIBLE, 3);
    for (int i = 0; i < kSetupSwitchCount; ++i) {
        const bool shown = RowShown(settings_, i);
        boxes_[size_t(i)] = child("BUTTON", "", BS_AUTOCHECKBOX | (shown ? WS_VISIBLE : 0), kFirstBoxId + i);
        ::SendMessageA(boxes_[size_t(i)], BM_SETCHECK, switches_.*kRows[size_t(i)].value == 1, 0);
        labels_[size_t(i)] = child("STATIC", (settings_.*kRows[size_t(i)].label)(),
                                   SS_NOTIFY | (shown ? WS_VISIBLE : 0), kFirstLabelId + i);
        fonts_[size_t(i)] = FontOf(settings_.SetupFonts(size_t(i)), false);
        ::SendMessageA(labels_[size_t(i)], WM_SETFONT, WPARAM(fonts_[size_t(i)].get()), FALSE);
    }
    LayOut();
    ::ShowWindow(window_, SW_SHOW);
}

int SetupDialog::TextHeight(HWND control, int width) const {
    char text[1100] = {};
    ::GetWindowTextA(control, text, sizeof text);
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, std::max(width, 1), 0};
    ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return r.bottom;
}

void SetupDialog::LayOut() {
    if (layingOut_) return;
    layingOut_ = true;
    RECT client{};
    ::GetClientRect(window_, &client);
    SetupLayoutInput in;
    in.clientWidth = client.right;
    in.clientHeight = client.bottom;
    in.headerLeft = 52;
    in.headerTop = 10;
    in.iconBottom = 42;
    for (int i = 0; i < kSetupSwitchCount; ++i) in.visible[size_t(i)] = RowShown(settings_, i);
    in.headerHeight = [this](int width) { return TextHeight(header_, width); };
    in.labelHeight = [this](int index, int width) { return TextHeight(labels_[size_t(index)], width); };
    const SetupLayout layout = LayOutSetup(in);
    const auto place = [](HWND control, const Rect& r) {
        ::MoveWindow(control, r.left, r.top, r.Width(), r.Height(), TRUE);
    };
    place(header_, layout.header);
    place(icon_, {10, 10, 42, 42});
    place(separator_, layout.separator);
    for (int i = 0; i < kSetupSwitchCount; ++i) {
        place(boxes_[size_t(i)], layout.boxes[size_t(i)]);
        place(labels_[size_t(i)], layout.labels[size_t(i)]);
    }
    if (layout.neededClientHeight > client.bottom || client.right < 338) {
        RECT r{0, 0, std::max<LONG>(client.right, 338), std::max<LONG>(client.bottom, layout.neededClientHeight)};
        ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongA(window_, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongA(window_, GWL_EXSTYLE)));
        ::SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    layingOut_ = false;
}

void SetupDialog::Close() {
    if (changed_) {
        for (int i = 0; i < kSetupSwitchCount; ++i)
            switches_.*kRows[size_t(i)].value = ::SendMessageA(boxes_[size_t(i)], BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (saved_) saved_(switches_);
    }
    ::ShowWindow(window_, SW_HIDE);
    if (closed_) closed_(); // may free this dialog
}

LRESULT CALLBACK SetupDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<SetupDialog*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!dialog) return ::DefWindowProcA(window, message, wParam, lParam);
    return dialog->Handle(message, wParam, lParam);
}

LRESULT SetupDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= kFirstLabelId && id < kFirstLabelId + kSetupSwitchCount && HIWORD(wParam) == STN_CLICKED) {
            HWND box = boxes_[size_t(id - kFirstLabelId)];
            ::SendMessageA(box, BM_SETCHECK, ::SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED, 0);
            changed_ = true;
        } else if (id >= kFirstBoxId && id < kFirstBoxId + kSetupSwitchCount) {
            changed_ = true;
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        HDC dc = HDC(wParam);
        const HWND control = HWND(lParam);
        if (control == separator_) return LRESULT(separatorBrush_.get());
        ::SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < kSetupSwitchCount; ++i)
            if (control == labels_[size_t(i)]) ::SetTextColor(dc, Colour(settings_.SetupFonts(size_t(i)).colour));
        if (control == header_) ::SetTextColor(dc, Colour(settings_.SetupFonts(kSetupSwitchCount).colour));
        return LRESULT(background_.get());
    }
    case WM_CTLCOLORBTN:
        return LRESULT(background_.get());
    case WM_ERASEBKGND: {
        RECT r{};
        ::GetClientRect(window_, &r);
        ::FillRect(HDC(wParam), &r, HBRUSH(background_.get()));
        return 1;
    }
    case WM_ACTIVATE:
        LayOut();
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Close();
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    default:
        break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

} // namespace ax
