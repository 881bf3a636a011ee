#pragma once
// The program's uninstall mode: "/UNINSTALL <list>" removes what the
// installer's uninstall list names after the user confirms, then leaves a
// hidden batch file that deletes the program once its process has gone.
#include "app/command_line.h"

namespace ax {

// Runs the whole mode; the process ends when it returns.
void RunUninstallMode(const CommandLine& commandLine);

} // namespace ax
