/*
 * Checks two things: the text a DirectDraw error carries, and how DisplayModeSwitch changes the
 * display. Each switch test gets a fresh visible popup window and a ProjectSettings object. It
 * then asks for a mode through the full-screen setting and reads the real desktop mode before and
 * after. Accepted requests must hold until RestoreDisplay. Refused or empty requests must leave
 * both the desktop and the caller's mode untouched.
 */
#include <gtest/gtest.h>

#include <ddraw.h>

#include "base/unique_handle.h"
#include "devices/direct_draw.h"
#include "devices/display_mode_switch.h"

namespace ax {
namespace {

// The code is printed as eight upper-case hex digits, then a carriage return and the description;
// a code with no description gives "Unrecognized error value."
TEST(DirectDraw, ErrorsNameTheCodeAndItsDescription) {
    EXPECT_STREQ(EDirectDrawError(DDERR_UNSUPPORTEDMODE).what(),
                 "DirectDraw call failed: 8876024E\rDirectDraw does not support the requested mode.");
    EXPECT_STREQ(EDirectDrawError(DDERR_UNSUPPORTED).what(), "DirectDraw call failed: 80004001\rAction not supported.");
    EXPECT_STREQ(EDirectDrawError(HRESULT(0x88761234)).what(),
                 "DirectDraw call failed: 88761234\rUnrecognized error value.");
    EXPECT_EQ(EDirectDrawError(DDERR_INVALIDMODE).Code, DDERR_INVALIDMODE);
}

// Under Wine the display takes only the mode it is in; every other mode is refused.
class DisplayModeSwitchTest : public testing::Test {
protected:
    DisplayModeSwitchTest()
        : window_(::CreateWindowExA(0, "STATIC", "display mode", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr)) {}
    // Reads the mode the display is in now, so the tests compare against whatever machine they run
    // on instead of fixed numbers.
    DisplayMode Desktop() const {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        ::EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        return {int32_t(mode.dmPelsWidth), int32_t(mode.dmPelsHeight), int32_t(mode.dmBitsPerPel)};
    }
    UniqueWindow window_;
    ProjectSettings settings_;
};

TEST_F(DisplayModeSwitchTest, AnAcceptedModeHoldsUntilRestored) {
    const DisplayMode desktop = Desktop();
    // With the setting at -1 the switch takes this mode; a depth of 0 is filled in through the
    // reference, which the comparison below checks.
    DisplayMode custom{desktop.width, desktop.height, 0}; // 0: the desktop's depth
    settings_.SetFullScreenDisplayMode(-1);
    DisplayModeSwitch modes(window_.get(), settings_, custom);
    modes.SwitchDisplayMode();
    ASSERT_TRUE(modes.DisplayModeSwitched());
    EXPECT_EQ(custom, desktop); // the depth that was set
    EXPECT_EQ(modes.SwitchedScreen(), (Rect{0, 0, desktop.width, desktop.height}));
    modes.RestoreDisplay();
    EXPECT_FALSE(modes.DisplayModeSwitched());
    EXPECT_EQ(Desktop(), desktop);
    // A second restore finds nothing switched and must not fail.
    modes.RestoreDisplay(); // nothing left to restore
}

TEST_F(DisplayModeSwitchTest, RefusedModesLeaveTheDesktopAsItWas) {
    const DisplayMode desktop = Desktop();
    DisplayMode custom{123, 45, 0};
    // For each of these setting values the request is refused, and the caller's mode comes back
    // with its zero depth unfilled.
    for (int32_t field : {kCustomDisplayMode, 5, int32_t(0x80000002)}) {
        settings_.SetFullScreenDisplayMode(field);
        DisplayModeSwitch modes(window_.get(), settings_, custom);
        modes.SwitchDisplayMode();
        EXPECT_FALSE(modes.DisplayModeSwitched()) << field;
        EXPECT_EQ(custom, (DisplayMode{123, 45, 0})) << field;
        EXPECT_EQ(Desktop(), desktop);
    }
}

TEST_F(DisplayModeSwitchTest, NoModeAskedNoSwitch) {
    DisplayMode custom{};
    // Neither value asks for a mode, so no switch is attempted.
    for (int32_t field : {0, int32_t(0x80000000)}) {
        settings_.SetFullScreenDisplayMode(field);
        DisplayModeSwitch modes(window_.get(), settings_, custom);
        modes.SwitchDisplayMode();
        EXPECT_FALSE(modes.DisplayModeSwitched());
    }
}

} // namespace
} // namespace ax
