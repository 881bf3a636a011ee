#pragma once
// The plug-ins, launchers and satellite tools of the running program: real
// libraries behind the plug-in table, the callback the plug-ins call, the
// launcher run before a window shows and the tool folders of start-up.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "payload/payload_router.h"
#include "payload/settings_record.h"
#include "plugins/host_callback.h"
#include "plugins/plugin_table.h"

namespace ax {

class TShockwaveFlash;

struct PluginHostContext {
    HWND window;
    TShockwaveFlash& flash;
    std::string runtimeFolder; // with its trailing "\"
    std::function<bool()> fullScreenState;
    std::function<void()> clearCustomMenuItems;
};

class PluginHost final : public PluginHostServices {
public:
    explicit PluginHost(PluginHostContext context);
    // Unloads whatever is still loaded.
    ~PluginHost() override;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Copies each satellite tool's program and files into its folder and
    // lists the copies in the router for deletion at exit.
    void PrepareSatelliteTools(PayloadRouter& router);
    // Parses the settings' plug-in list, then loads and initialises every plug-in.
    void LoadPlugins(const ProjectSettings& settings);
    bool CallPluginCommandHandlers(std::string& sub) { return table_.CallPluginCommandHandlers(sub); }
    void NotifyPlugins(const char* exportName) { table_.NotifyPlugins(exportName); }
    void UnloadPlugins() { table_.UnloadPlugins(); }
    // Runs a launcher command line for `window`: a library's "BeforeShow",
    // or a program of the runtime folder.
    void RunLauncher(HWND window, const std::string& commandLine);

    // PluginHostServices
    intptr_t ApplicationWindow() override;
    intptr_t MainWindow() override;
    bool FullScreenState() override;
    intptr_t FlashControl() override;
    void SetVariable(const std::string& name, const std::string& value) override;
    std::optional<std::string> GetVariable(const std::string& name) override;
    void AddMemoryFile(const std::string& name, const std::string& content) override;
    char* AllocateText(const std::string& text) override;

private:
    PluginHostContext c_;
    std::unique_ptr<PluginLibraries> libraries_;
    PluginTable table_;
};

} // namespace ax
