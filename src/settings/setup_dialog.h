#pragma once
// The setup dialog: the switches the project leaves to the user, with the
// project's texts, fonts and colours. Closing it after a change saves the
// switches and has them applied.
#include <windows.h>

#include <array>
#include <functional>

#include "base/unique_handle.h"
#include "payload/settings_record.h"
#include "settings/setup_layout.h"
#include "settings/user_switches.h"

namespace ax {

inline constexpr char kSetupWindowClass[] = "TSetupFrm";

class SetupDialog {
public:
    SetupDialog(HWND owner, const ProjectSettings& settings, const UserSwitches& switches,
                std::function<void(const UserSwitches& chosen)> saved, std::function<void()> closed);
    ~SetupDialog();
    SetupDialog(const SetupDialog&) = delete;
    SetupDialog& operator=(const SetupDialog&) = delete;

    bool Shown() const { return window_ && ::IsWindowVisible(window_); }
    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create(HWND owner);
    void LayOut();
    void Close();
    int TextHeight(HWND control, int width) const;

    const ProjectSettings& settings_;
    UserSwitches switches_;
    std::function<void(const UserSwitches&)> saved_;
    std::function<void()> closed_;
    HWND window_ = nullptr;
    HWND header_ = nullptr, icon_ = nullptr, separator_ = nullptr;
    std::array<HWND, kSetupSwitchCount> boxes_{}, labels_{};
    std::array<UniqueGdiObject, kSetupSwitchCount + 1> fonts_;
    UniqueGdiObject background_, separatorBrush_;
    bool changed_ = false;
    bool layingOut_ = false;
};

} // namespace ax
