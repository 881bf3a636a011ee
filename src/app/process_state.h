#pragma once
// Process-wide state, set once at start and read everywhere.
#include <windows.h>

#include <string>

#include "app/window_params.h"

namespace ax {

extern UINT RegisteredMessage;
extern bool LayeredAvailable;
extern OsFlags Os;
extern std::string ApplicationTitle;
inline constexpr char kRegisteredMessageName[] = "HalvardSRunnerSvrMessage";

// The one process-wide lock (in-memory files, plug-in callbacks).
CRITICAL_SECTION& ProcessLock();

// Initialisation before anything else runs, and its undoing at the end.
class ProcessInit {
public:
    ProcessInit();
    ~ProcessInit();
    ProcessInit(const ProcessInit&) = delete;
    ProcessInit& operator=(const ProcessInit&) = delete;
};

// The standard error box for an exception that reached a handler.
void ShowExceptionBox(const std::string& message);

} // namespace ax
