/*
 * Checks the start-up decisions that need no window. It covers splitting the raw command line into
 * parameters and reading the uninstall, delete-exe, configure and monitor switches from them. It
 * also covers passing every parameter on as a Flash variable, choosing window styles from project
 * settings, and deriving OS flags and layered-window availability from version numbers. Each test
 * builds its inputs directly and compares the results with fixed expectations.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/window_params.h"

namespace ax {
namespace {

TEST(CommandLine, SplitsOnBlanksAndGroupsQuotes) {
    // The program path is dropped as the first token. Quotes group blanks and vanish even
    // mid-token ("a\"b c\"d" gives "ab cd"). A pair of quotes yields an empty parameter, but a
    // double blank yields none.
    EXPECT_EQ(SplitCommandLine("C:\\game\\movie.exe /m:2  \"two words\" a\"b c\"d \"\""),
              (std::vector<std::string>{"/m:2", "two words", "ab cd", ""}));
    EXPECT_EQ(SplitCommandLine("\"C:\\Program Files\\movie.exe\""), std::vector<std::string>{});
    // A tab separates tokens just as a blank does.
    EXPECT_EQ(SplitCommandLine("movie.exe\t/C"), std::vector<std::string>{"/C"});
}

// The switches are case-insensitive but only count in their place: "/C" in second position does
// not turn on configure mode, while "/deleteexe" is read there after "/uninstall".
TEST(CommandLine, ModesComeFromTheirPositions) {
    struct Case {
        std::vector<std::string> params;
        bool uninstall, deleteExe, configure;
    } cases[] = {
        {{"/uninstall"}, true, false, false},
        {{"/UNINSTALL", "/deleteexe"}, true, true, false},
        {{"/c"}, false, false, true},
        {{"x", "/C"}, false, false, false},
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        CommandLine cl{c.params};
        EXPECT_EQ(cl.IsUninstall(), c.uninstall);
        EXPECT_EQ(cl.IsDeleteExe(), c.deleteExe);
        EXPECT_EQ(cl.IsConfigureMode(), c.configure);
    }
}

// "all" gives 0, a number gives itself, anything unparsable gives -1, and an empty value or no /m:
// switch gives nullopt. When there are several, the last one wins, so "/m:3" then "/m:all" gives
// 0.
TEST(CommandLine, MonitorChoiceTakesTheLastMParameter) {
    struct Case {
        std::vector<std::string> params;
        std::optional<int> choice;
    } cases[] = {
        {{"/m:all"}, 0},          {{"/M:ALL"}, 0},          {{"/m:2"}, 2},
        {{"/m:x"}, -1},           {{"/m:"}, std::nullopt},  {{"/m:3", "/m:all"}, 0},
        {{"/m:all", "/m:q"}, -1}, {{"/x:2"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLine{c.params}.MonitorChoice(), c.choice) << c.params[0];
}

// Parameters are numbered from 1 and are followed by ParamCount, so an empty command line still
// yields ParamCount "0".
TEST(CommandLine, EveryParameterBecomesAFlashVariable) {
    CommandLine cl{{"/m:2", "Hello World"}};
    EXPECT_EQ(cl.FlashVariables(), (std::vector<std::pair<std::string, std::string>>{
                                       {"Param1", "/m:2"}, {"Param2", "Hello World"}, {"ParamCount", "2"}}));
    EXPECT_EQ(CommandLine{}.FlashVariables(), (std::vector<std::pair<std::string, std::string>>{{"ParamCount", "0"}}));
}

// The layered extended style survives only when useLayered is set, opaque is off and layered was
// available before; otherwise the in/out flag is cleared. A hidden caption drops the caption
// buttons. Borderless 2 behaves as framed, and dockLeft adds the tool-window style.
TEST(WindowParams, StylesFollowTheSettings) {
    using namespace style;
    const uint32_t kFramedCaption = kCaption | kMinimizeBox | kMaximizeBox;
    struct Case {
        int borderless, hideCaption, resizable, dockLeft, useLayered, opaque;
        bool layeredBefore;
        uint32_t style, exStyle;
        bool layeredAfter;
    } cases[] = {
        {1, 0, 0, 0, 1, 0, true, kPopup, kExLayered, true},
        {1, 0, 0, 0, 0, 0, true, kPopup, 0, false},
        {1, 0, 0, 0, 1, 1, true, kPopup, 0, false},
        {1, 0, 0, 0, 1, 0, false, kPopup, 0, false},
        {0, 1, 1, 0, 1, 1, true, kPopup | kThickFrame | kSysMenu, 0, false},
        {0, 0, 0, 0, 1, 1, true, kPopup | kBorder | kFramedCaption | kSysMenu, 0, false},
        {2, 0, 1, 0, 1, 1, true, kPopup | kThickFrame | kFramedCaption | kSysMenu, 0, false},
        {1, 0, 0, 1, 1, 0, true, kPopup, kExLayered | kExToolWindow, true},
    };
    for (const auto& c : cases) {
        ProjectSettings s;
        s.SetBorderless(c.borderless);
        s.SetHideCaption(c.hideCaption);
        s.SetResizable(c.resizable);
        s.SetDockLeft(c.dockLeft);
        s.SetUseLayeredWindow(uint8_t(c.useLayered));
        s.SetOpaqueWindow(uint8_t(c.opaque));
        // DecideWindowStyles reads this flag and rewrites it in place, which is why the test
        // checks it afterwards.
        bool layered = c.layeredBefore;
        WindowStyles w = DecideWindowStyles(s, layered);
        SCOPED_TRACE(testing::Message() << "borderless " << c.borderless << " hideCaption " << c.hideCaption);
        EXPECT_EQ(w.style, c.style);
        EXPECT_EQ(w.exStyle, c.exStyle);
        EXPECT_EQ(layered, c.layeredAfter);
    }
}

// On non-NT, version 4.0 maps to win95, 4.10 to win98 and 4.90 to otherWin9x. NT 4 maps to nt4 and
// NT 5.1 to nt5, while 6.1 sets no flag. Layered availability needs major version 5 with a second
// argument of 16 rather than 8; major 4 fails even with 32.
TEST(WindowParams, SystemFlags) {
    EXPECT_TRUE(DecideOsFlags(false, 4, 0).win95);
    EXPECT_TRUE(DecideOsFlags(false, 4, 10).win98);
    EXPECT_TRUE(DecideOsFlags(false, 4, 90).otherWin9x);
    EXPECT_TRUE(DecideOsFlags(true, 4, 0).nt4);
    EXPECT_TRUE(DecideOsFlags(true, 5, 1).nt5);
    OsFlags seven = DecideOsFlags(true, 6, 1);
    EXPECT_FALSE(seven.win95 || seven.win98 || seven.otherWin9x || seven.nt4 || seven.nt5);
    EXPECT_TRUE(DecideLayeredAvailable(5, 16));
    EXPECT_FALSE(DecideLayeredAvailable(5, 8));
    EXPECT_FALSE(DecideLayeredAvailable(4, 32));
}

} // namespace
} // namespace ax
