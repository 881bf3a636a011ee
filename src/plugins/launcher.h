#pragma once
// Launchers: a command line whose first word names a library or a program
// in the runtime folder, run before a window shows. A library gets one call
// of its "BeforeShow" export; a program is started.
#include <optional>
#include <string>
#include <string_view>

namespace ax {

struct LauncherAction {
    enum class Kind { Nothing, Library, Program };
    Kind kind = Kind::Nothing;
    std::string path;        // runtime folder + the first word
    std::string parameters;  // the text after the first blank
    std::string commandLine; // a program's: its quoted path, a blank, the parameters
};

// `runtimeFolder` ends in its separator. A name that would leave the
// runtime folder starts nothing.
LauncherAction DecideLauncher(const std::string& runtimeFolder, std::string_view commandLine);

// The command of a "beforeshow=" first line of the start-up commands (the
// word in any letter case): the rest of that line, without the carriage
// return of a CR LF ending.
std::optional<std::string> BeforeShowCommand(std::string_view startupCommands);

} // namespace ax
