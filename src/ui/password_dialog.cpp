/*
 * Shows the modeless password dialog from a resource and runs its own message loop until the
 * dialog is destroyed. The typed text is turned into a digest and then wiped. Both callbacks find
 * the object through the file-level theDialog pointer, so only one dialog can exist at a time. The
 * edit field is subclassed so that Enter confirms. PasswordDialogPrompter wraps one dialog per
 * question and adds the pause and message for a wrong password.
 */
#include "ui/password_dialog.h"

#include <array>
#include <string>
#include <string_view>

#include "ui/password_digest.h"

namespace ax {
namespace {

// Set before the dialog is created, because WM_INITDIALOG arrives during CreateDialogParamA and
// its init parameter is 0.
TfrmPWDialog* theDialog = nullptr;

constexpr DWORD kWrongPasswordPauseMs = 333;

// Overwrites the field's own storage with blanks of the same length before
// it is emptied, so the entry does not linger in freed memory.
void WipeField(HWND edit) {
    const int length = ::GetWindowTextLengthA(edit);
    if (length > 0) ::SetWindowTextA(edit, std::string(size_t(length), ' ').c_str());
    ::SetWindowTextA(edit, "");
}

} // namespace

TfrmPWDialog::TfrmPWDialog(HWND owner, const ProjectSettings& settings) : settings_(settings) {
    // Must come before CreateDialogParamA; DialogProc ignores every message while this is null.
    theDialog = this;
    dialog_ = ::CreateDialogParamA(::GetModuleHandleA(nullptr), kPasswordDialogResource, owner, DialogProc, 0);
}

TfrmPWDialog::~TfrmPWDialog() {
    // The dialog is still open only if Run never closed it; it is wiped here before it is
    // destroyed.
    if (dialog_ && ::IsWindow(dialog_)) {
        WipeField(edit_);
        ::DestroyWindow(dialog_);
    }
    theDialog = nullptr;
}

std::optional<PasswordAnswer> TfrmPWDialog::Run() {
    ::SetWindowTextA(dialog_, settings_.PasswordDialogCaption().c_str());
    ::ShowWindow(dialog_, SW_SHOWNORMAL);
    // Ends when WM_CLOSE has destroyed the dialog, whether that came from OK, Cancel or the
    // caption's close button.
    while (::IsWindow(dialog_)) {
        MSG msg;
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: leave the request for the main loop.
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got < 0) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // result_ becomes 1 only in Confirm, so Cancel, a close, a quit or a loop error all give no
    // answer.
    if (result_ != 1) return std::nullopt;
    return PasswordAnswer{digest_};
}

void TfrmPWDialog::InitDialog(HWND dialog) {
    dialog_ = dialog;
    edit_ = ::GetDlgItem(dialog, kPasswordEditId);
    boldFont_.reset(::CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif"));
    // Centred on the work area's size, measured from the screen's origin.
    RECT work{}, bounds{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(dialog, &bounds);
    // Half the work area's width minus half the dialog's width.
    const int left = (work.right - work.left) / 2 - (bounds.right - bounds.left) / 2;
    const int top = (work.bottom - work.top) / 2 - (bounds.bottom - bounds.top) / 2;
    ::SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND prompt = ::GetDlgItem(dialog, kPasswordPromptId);
    ::SendMessageA(prompt, WM_SETFONT, WPARAM(boldFont_.get()), FALSE);
    ::SetWindowTextA(prompt, settings_.PasswordPrompt().c_str());
    // SetWindowLongPtrA returns the previous procedure, and EditProc passes messages on to it. If
    // it returns 0, EditProc sends every message to DefWindowProc instead.
    editProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TfrmPWDialog::EditProc)));
    if (!editProc_) ::MessageBeep(MB_ICONASTERISK);
    HICON icon = ::LoadIconA(::GetModuleHandleA(nullptr), "MAINICON");
    ::SendMessageA(dialog, WM_SETICON, ICON_BIG, LPARAM(icon));
}

void TfrmPWDialog::Confirm() {
    result_ = 1;
    // One extra byte for the terminator; GetWindowTextA cuts longer text to kPasswordMaxLength
    // characters.
    std::array<char, kPasswordMaxLength + 1> entry{};
    const int length = ::GetWindowTextA(edit_, entry.data(), int(entry.size()));
    // A failed read gives length 0, so the digest is taken of an empty entry.
    digest_ = Digest(std::string_view(entry.data(), size_t(length > 0 ? length : 0)));
    ::SecureZeroMemory(entry.data(), entry.size());
    ::SendMessageA(dialog_, WM_CLOSE, 0, 0);
}

// Returns FALSE for every message, including WM_INITDIALOG, which leaves setting the focus to the
// dialog's own code.
INT_PTR CALLBACK TfrmPWDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    TfrmPWDialog* self = theDialog;
    if (!self) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        self->InitDialog(dialog);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPasswordOkId) {
            self->Confirm();
        } else if (LOWORD(wParam) == kPasswordCancelId) {
            self->result_ = 0;
            ::SendMessageA(dialog, WM_CLOSE, 0, 0);
        }
        break;
    case WM_CLOSE:
        // The field is wiped on every close before its window is destroyed.
        WipeField(self->edit_);
        ::DestroyWindow(dialog);
        break;
    case WM_DESTROY:
        self->boldFont_.reset();
        break;
    case WM_ACTIVATE:
        // Losing activation ends any mouse capture or mode the dialog is in.
        if (LOWORD(wParam) == WA_INACTIVE) ::SendMessageA(dialog, WM_CANCELMODE, 0, 0);
        break;
    }
    return FALSE;
}

LRESULT CALLBACK TfrmPWDialog::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    TfrmPWDialog* self = theDialog;
    if (!self || !self->editProc_) return ::DefWindowProcA(edit, message, wParam, lParam);
    // Enter confirms: its key-down never reaches the field, its character does what OK does.
    if (message == WM_KEYDOWN && wParam == VK_RETURN) return 0;
    if (message == WM_CHAR && wParam == '\r') {
        // Confirm closes and destroys the dialog along with this field, so the character is not
        // passed on.
        self->Confirm();
        return 0;
    }
    return ::CallWindowProcA(self->editProc_, edit, message, wParam, lParam);
}

std::optional<PasswordAnswer> PasswordDialogPrompter::Ask() {
    // The dialog lives on the stack, and its destructor wipes and destroys it on every path out.
    TfrmPWDialog dialog(owner_, settings_);
    if (!dialog.Created()) {
        ::MessageBoxA(nullptr, "Error creating PW dialog", "Error", MB_OK);
        return std::nullopt;
    }
    return dialog.Run();
}

// The pause comes before the message, so every wrong answer costs at least 333 ms.
void PasswordDialogPrompter::ReportWrongPassword() {
    ::Sleep(kWrongPasswordPauseMs);
    ::MessageBoxA(owner_, settings_.WrongPasswordText().c_str(), "Error", MB_OK);
}

} // namespace ax
