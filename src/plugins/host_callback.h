#pragma once
// The runtime's side of the one callback a plug-in receives: window
// handles, the full-screen state, the Flash control, movie variables and
// in-memory files. The pointers come from the plug-in: a null one gets an
// error result, never a crash.
#include <cstdint>
#include <optional>
#include <string>

namespace ax {

// What the callback reaches in the running program.
class PluginHostServices {
public:
    virtual ~PluginHostServices() = default;
    virtual intptr_t ApplicationWindow() = 0;
    virtual intptr_t MainWindow() = 0;
    virtual bool FullScreenState() = 0;
    virtual intptr_t FlashControl() = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    // Nothing when the movie does not give the variable.
    virtual std::optional<std::string> GetVariable(const std::string& name) = 0;
    virtual void AddMemoryFile(const std::string& name, const std::string& content) = 0;
    // A zero-terminated copy in a block the plug-in frees with GlobalFree;
    // nullptr when the block cannot be had.
    virtual char* AllocateText(const std::string& text) = 0;
};

// Answers one call: code, data and text as the plug-in passed them.
intptr_t AnswerHostCallback(PluginHostServices& host, int32_t code, void* data, const char* text);

} // namespace ax
