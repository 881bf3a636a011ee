#pragma once
// The runtime's command line: splitting it as the program's parameters are
// counted, and the decisions taken from it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ax {

// Parameters in order; the program name (parameter 0) is not included.
// Blanks (characters up to the space) separate parameters; double quotes
// group and are dropped.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

struct CommandLine {
    std::vector<std::string> params; // parameter 1 is params[0]

    // "/UNINSTALL" as the first parameter, in any case.
    bool IsUninstall() const;
    // "/DELETEEXE" as the second parameter of an uninstall, in any case.
    bool IsDeleteExe() const;
    // "/C" as the first parameter, in any case.
    bool IsConfigureMode() const;
    // The last "/m:" parameter longer than 3 characters: "all" is 0, a number
    // that monitor, anything else -1. Nothing when none is given.
    std::optional<int> MonitorChoice() const;
    // "Param1".."ParamN" with the parameters unchanged, then "ParamCount".
    std::vector<std::pair<std::string, std::string>> FlashVariables() const;
};

} // namespace ax
