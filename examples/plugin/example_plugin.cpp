// An example plug-in for AX Engine. With the prefix "time." in the project's
// plug-in list, the movie can ask:
//
//   fscommand("exec", "t:time.now:clock")   sets the movie variable "clock"
//                                           to the local time, "hh:mm:ss"
//   fscommand("exec", "t:time.title")       puts the time into the window
//                                           caption, by handing the runtime
//                                           its own "setcaption:" command
//
// Build it as a 32-bit DLL whose exports keep their plain names, pack it
// into the runtime folder and list it; docs/plugins.md has the details.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "plugins/plugin_abi.h"

namespace {

AxHostCallback Host = nullptr;
char Reply[64]; // a returned text must outlive the call; the runtime copies it at once

void LocalTime(char* out, size_t size) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    std::snprintf(out, size, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
}

} // namespace

// Called once, right after the library is loaded.
extern "C" __declspec(dllexport) void AX_PLUGIN_CALL TessaroInit(AxHostCallback callback, const char*) {
    Host = callback;
}

// Called for every "t:" command that begins with this plug-in's prefix.
extern "C" __declspec(dllexport) const char* AX_PLUGIN_CALL FSCommandFunction(const char* command, uint8_t* handled) {
    char time[16];
    LocalTime(time, sizeof time);
    if (std::strncmp(command, "time.now:", 9) == 0) {
        // Code 4: data is the variable's name, text its new value.
        Host(AX_HOST_SET_VARIABLE, const_cast<char*>(command + 9), time);
        *handled = 1;
        return nullptr;
    }
    if (std::strcmp(command, "time.title") == 0) {
        // Not handled: the runtime goes on with the text returned.
        std::snprintf(Reply, sizeof Reply, "setcaption:%s", time);
        return Reply;
    }
    return nullptr;
}

// Called once before the window is shown.
extern "C" __declspec(dllexport) void AX_PLUGIN_CALL BeforeShow() {}

// Called once at exit, before the library is freed.
extern "C" __declspec(dllexport) void AX_PLUGIN_CALL TessaroUninit(int32_t) { Host = nullptr; }
