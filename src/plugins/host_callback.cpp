/*
 * Turns one plug-in callback into a call on the host services. The code picks the service, and
 * data and text are checked for null before either is read, so a missing pointer gives
 * AX_HOST_FAILED. The window and control codes return their value directly; the variable and
 * memory-file codes return AX_HOST_DONE or AX_HOST_FAILED.
 */
#include "plugins/host_callback.h"

#include "plugins/plugin_abi.h"

namespace ax {

intptr_t AnswerHostCallback(PluginHostServices& host, int32_t code, void* data, const char* text) {
    switch (code) {
    case AX_HOST_APPLICATION_WINDOW:
        return host.ApplicationWindow();
    case AX_HOST_MAIN_WINDOW:
        return host.MainWindow();
    case AX_HOST_FULL_SCREEN:
        return host.FullScreenState() ? 1 : 0;
    case AX_HOST_FLASH_CONTROL:
        return host.FlashControl();
    case AX_HOST_SET_VARIABLE:
        if (!data || !text) return AX_HOST_FAILED;
        host.SetVariable(static_cast<const char*>(data), text);
        return AX_HOST_DONE;
    case AX_HOST_GET_VARIABLE: {
        if (!data) return AX_HOST_FAILED;
        // The out pointer is cleared before the name is checked, so a caller that passed no name
        // still finds nullptr there rather than whatever it held.
        char*& out = *static_cast<char**>(data);
        out = nullptr;
        if (!text) return AX_HOST_FAILED;
        std::optional<std::string> value = host.GetVariable(text);
        if (!value) return AX_HOST_FAILED;
        out = host.AllocateText(*value);
        return AX_HOST_DONE;
    }
    case AX_HOST_ADD_MEMORY_FILE: {
        const char* const* name = static_cast<const char* const*>(data);
        if (!name || !*name || !text) return AX_HOST_FAILED;
        host.AddMemoryFile(*name, text);
        return AX_HOST_DONE;
    }
    default:
        return 0;
    }
}

} // namespace ax
