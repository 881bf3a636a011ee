// The password dialog on a real desktop (found by the caption of its layout,
// which it keeps until it runs): its layout and texts, and how each
// way of leaving it answers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ui/password_digest.h"
#include "ui/password_dialog.h"

namespace ax {
namespace {

// The caption set here is not the one FindWindowA searches for below, because until Run the window
// still carries the caption of its layout.
ProjectSettings Texts() {
    ProjectSettings s;
    s.SetPasswordDialogCaption("Locked");
    s.SetPasswordPrompt("Your word:");
    return s;
}

TEST(PasswordDialog, ShowsTheProjectsTextsWithABoldPrompt) {
    const ProjectSettings settings = Texts();
    TfrmPWDialog dialog(nullptr, settings);
    ASSERT_TRUE(dialog.Created());
    // "#32770" is the system's dialog window class.
    HWND window = ::FindWindowA("#32770", "Enter password");
    ASSERT_TRUE(window);
    HWND prompt = ::GetDlgItem(window, kPasswordPromptId);
    char text[64] = {};
    ::GetWindowTextA(prompt, text, sizeof text);
    EXPECT_STREQ(text, "Your word:");
    LOGFONTA font{};
    ::GetObjectA(HFONT(::SendMessageA(prompt, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(window, kPasswordEditId), GWL_STYLE) & ES_PASSWORD);
}

TEST(PasswordDialog, AnswersByTheWayItWasLeft) {
    const ProjectSettings settings = Texts();
    // Each case posts its input before Run, so the input is handled inside Run's message loop. An
    // empty optional means the dialog was cancelled.
    const struct {
        const char* what;
        std::function<void(HWND dialog, HWND field)> leave;
        std::optional<int32_t> answer;
    } cases[] = {
        {"OK",
         [](HWND d, HWND f) {
             ::SetWindowTextA(f, " sesame ");
             ::PostMessageA(d, WM_COMMAND, kPasswordOkId, 0);
         },
         Digest("sesame")},
        {"Enter in the field",
         [](HWND, HWND f) {
             // The field is typed into character by character, and then Enter is sent both as a
             // key-down and as its carriage-return character.
             for (char c : {'a', 'b'}) ::PostMessageA(f, WM_CHAR, WPARAM(c), 0);
             ::PostMessageA(f, WM_KEYDOWN, VK_RETURN, 0);
             ::PostMessageA(f, WM_CHAR, '\r', 0);
         },
         Digest("ab")},
        {"OK on an empty field", [](HWND d, HWND) { ::PostMessageA(d, WM_COMMAND, kPasswordOkId, 0); }, Digest("")},
        {"Cancel",
         [](HWND d, HWND f) {
             ::SetWindowTextA(f, "sesame");
             ::PostMessageA(d, WM_COMMAND, kPasswordCancelId, 0);
         },
         std::nullopt},
        {"system menu", [](HWND d, HWND) { ::PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog is made for each case, since Run leaves the window destroyed, as checked at
        // the end of the loop.
        TfrmPWDialog dialog(nullptr, settings);
        ASSERT_TRUE(dialog.Created());
        HWND window = ::FindWindowA("#32770", "Enter password");
        ASSERT_TRUE(window);
        c.leave(window, ::GetDlgItem(window, kPasswordEditId));
        const std::optional<PasswordAnswer> answer = dialog.Run();
        EXPECT_EQ(answer.has_value(), c.answer.has_value());
        if (answer && c.answer) {
            EXPECT_EQ(answer->digest, *c.answer);
        }
        EXPECT_FALSE(::IsWindow(window));
    }
}

TEST(PasswordDialog, ProgramEndingWhileAskingCancelsAndKeepsTheQuitRequest) {
    const ProjectSettings settings = Texts();
    TfrmPWDialog dialog(nullptr, settings);
    ASSERT_TRUE(dialog.Created());
    ::PostQuitMessage(7);
    EXPECT_FALSE(dialog.Run());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

} // namespace
} // namespace ax
