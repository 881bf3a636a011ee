#pragma once
// The modeless dialog that asks for a project's password. The entry is
// digested the moment it is confirmed and then wiped, both from our buffer
// and from the field.
#include <windows.h>

#include <optional>

#include "base/unique_handle.h"
#include "payload/settings_record.h"
#include "ui/password_step.h"

namespace ax {

inline constexpr char kPasswordDialogResource[] = "PW_DIALOG";
inline constexpr int kPasswordEditId = 101;
inline constexpr int kPasswordPromptId = 4;
inline constexpr int kPasswordOkId = 102;
inline constexpr int kPasswordCancelId = 103;
inline constexpr int kPasswordMaxLength = 1024;

// One instance at a time: the dialog and field procedures reach it through a
// process-wide reference.
class TfrmPWDialog {
public:
    TfrmPWDialog(HWND owner, const ProjectSettings& settings);
    ~TfrmPWDialog();
    TfrmPWDialog(const TfrmPWDialog&) = delete;
    TfrmPWDialog& operator=(const TfrmPWDialog&) = delete;

    bool Created() const { return dialog_ != nullptr; }
    // Shows the dialog and runs messages until it is gone or the program is
    // ending; the answer, or nothing when it was cancelled.
    std::optional<PasswordAnswer> Run();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void InitDialog(HWND dialog);
    void Confirm();

    const ProjectSettings& settings_;
    HWND dialog_ = nullptr;
    HWND edit_ = nullptr;
    WNDPROC editProc_ = nullptr;
    UniqueGdiObject boldFont_;
    int result_ = 0;
    int32_t digest_ = 0;
};

// Asks through TfrmPWDialog; a wrong entry is told in a message box owned by
// the main window.
class PasswordDialogPrompter : public PasswordPrompter {
public:
    explicit PasswordDialogPrompter(HWND owner, const ProjectSettings& settings) : owner_(owner), settings_(settings) {}
    std::optional<PasswordAnswer> Ask() override;
    void ReportWrongPassword() override;

private:
    HWND owner_;
    const ProjectSettings& settings_;
};

} // namespace ax
