/*
 * Binds the plug-in table and the launcher to real Windows libraries, and routes the plug-ins'
 * callback back to one PluginHost. Each call into a plug-in or launcher entry goes through
 * CallGuarded. The callback is wrapped the same way, so a bad pointer from a plug-in becomes
 * AX_HOST_FAILED. LoadPlugins sets the static CallbackHost before any init entry runs, and the
 * destructor clears it only if it still points at this host.
 */
#include "plugins/plugin_host.h"

#include <cstring>

#include "app/process_state.h"
#include "base/file_system.h"
#include "base/unique_handle.h"
#include "flashhost/flash_control.h"
#include "flashhost/memory_file_store.h"
#include "plugins/guarded_call.h"
#include "plugins/launcher.h"
#include "plugins/plugin_abi.h"
#include "plugins/satellite_tools.h"

namespace ax {
namespace {

// The host the plug-ins' callback reaches; the callback carries no context.
PluginHostServices* CallbackHost = nullptr;

// Returns 0 when no host is registered, which is the case before LoadPlugins or after the host is
// gone. A C++ exception from a service becomes AX_HOST_FAILED.
intptr_t AnswerOutsideCall(int32_t code, void* data, const char* text) {
    PluginHostServices* host = CallbackHost;
    if (!host) return 0;
    // Nothing may travel back into the plug-in's frames.
    try {
        return AnswerHostCallback(*host, code, data, text);
    } catch (...) {
        return AX_HOST_FAILED;
    }
}

// The one entry point every plug-in receives. A pointer from the plug-in
// that cannot be read or written ends the call with an error result.
intptr_t AX_PLUGIN_CALL PluginHostCallback(int32_t code, void* data, const char* text) {
    try {
        // CallGuarded pushes the three values as 32-bit arguments to AnswerOutsideCall. An access
        // violation while data or text is read then surfaces here as PluginFault.
        return intptr_t(CallGuarded(reinterpret_cast<const void*>(&AnswerOutsideCall),
                                    {uintptr_t(code), uintptr_t(data), uintptr_t(text)}));
    } catch (const PluginFault&) {
        return AX_HOST_FAILED;
    }
}

uintptr_t Arg(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

class Win32PluginLibraries final : public PluginLibraries {
public:
    explicit Win32PluginLibraries(HWND window) : window_(window) {}

    // LoadLibraryA's null on failure becomes Module 0, which the table treats as not loaded.
    Module Load(const std::string& path) override { return Module(::LoadLibraryA(path.c_str())); }
    Entry Lookup(Module module, const char* exportName) override {
        return reinterpret_cast<Entry>(::GetProcAddress(HMODULE(module), exportName));
    }
    void Init(Entry init, const std::string& arguments) override {
        CallGuarded(init, {Arg(reinterpret_cast<const void*>(&PluginHostCallback)), Arg(arguments.c_str())});
    }
    std::optional<std::string> Command(Entry handler, const std::string& sub, uint8_t& handled) override {
        std::string command = sub; // the plug-in may write into its copy
        // The handler's EAX is read as a text address, and a null reply leaves `sub` unchanged. A
        // non-null reply is copied under the guard, so an unreadable address throws PluginFault
        // instead of crashing.
        const auto* reply = reinterpret_cast<const char*>(CallGuarded(handler, {Arg(command.c_str()), Arg(&handled)}));
        if (!reply) return std::nullopt;
        return CopyOutsideText(reply);
    }
    void Notify(Entry notification) override { CallGuarded(notification, {}); }
    void Uninit(Entry uninit) override { CallGuarded(uninit, {0}); }
    void Free(Module module) override { ::FreeLibrary(HMODULE(module)); }
    void ShowMessage(const std::string& text) override {
        ::MessageBoxA(window_, text.c_str(), ApplicationTitle.c_str(), MB_OK);
    }
    void ShowExceptionBox(const std::string& text) override { ax::ShowExceptionBox(text); }

private:
    HWND window_;
};

class Win32ToolFiles final : public SatelliteFileSystem {
public:
    std::vector<uint8_t> ReadFile(const std::string& path) override { return ReadWholeFile(path); }
    bool CopyFileOver(const std::string& from, const std::string& to) override {
        return ::CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
    }
};

} // namespace

// libraries_ is built from c_.window after c_ is set, and table_ keeps a reference to it; the
// members' declaration order gives this sequence.
PluginHost::PluginHost(PluginHostContext context)
    : c_(std::move(context)), libraries_(std::make_unique<Win32PluginLibraries>(c_.window)), table_(*libraries_) {}

PluginHost::~PluginHost() {
    table_.UnloadPlugins();
    // With the host cleared, a callback that comes in later gets 0 from AnswerOutsideCall instead
    // of reaching a destroyed object.
    if (CallbackHost == this) CallbackHost = nullptr;
}

void PluginHost::PrepareSatelliteTools(PayloadRouter& router) {
    Win32ToolFiles files;
    ax::PrepareSatelliteTools(router.toolIniFiles, router.satelliteFiles, c_.runtimeFolder, files,
                              [](const std::string& error) { ShowExceptionBox(error); });
}

void PluginHost::LoadPlugins(const ProjectSettings& settings) {
    // A plug-in's own programs must not take this window for their host.
    ::SetEnvironmentVariableA("TessaroAppWindow", nullptr);
    // The plug-in list is the stretch of the settings bytes that this field's offset and width
    // describe.
    const SettingsField& field = *FindSettingsField("PlugInList");
    table_.ParsePluginList(settings.Bytes().subspan(field.offset, field.width));
    // Set before loading, so an init entry that calls back at once already reaches this host.
    CallbackHost = this;
    table_.LoadPlugins(c_.runtimeFolder);
}

void PluginHost::RunLauncher(HWND window, const std::string& commandLine) {
    if (c_.clearCustomMenuItems) c_.clearCustomMenuItems();
    const LauncherAction action = DecideLauncher(c_.runtimeFolder, commandLine);
    if (action.kind == LauncherAction::Kind::Program) {
        ::WinExec(action.commandLine.c_str(), SW_SHOWNORMAL);
        return;
    }
    if (action.kind != LauncherAction::Kind::Library) return;
    UniqueModule library(::LoadLibraryA(action.path.c_str()));
    if (!library) return;
    const void* beforeShow = reinterpret_cast<const void*>(::GetProcAddress(library.get(), AX_EXPORT_BEFORE_SHOW));
    if (!beforeShow) return;
    char buffer[AX_LAUNCHER_BUFFER_SIZE];
    try {
        // A fault in the launcher is swallowed. The buffer, the window and the parameter text all
        // belong to this frame and to `action`, so they stay valid for the whole call.
        CallGuarded(beforeShow, {Arg(buffer), Arg(window), Arg(action.parameters.c_str())});
    } catch (const PluginFault&) {
        // The launcher's failure is its own; the window shows all the same.
    }
}

// GA_ROOTOWNER climbs parents and owners from the main window; the callback reports that root
// owner as the application window.
intptr_t PluginHost::ApplicationWindow() { return intptr_t(::GetAncestor(c_.window, GA_ROOTOWNER)); }

intptr_t PluginHost::MainWindow() { return intptr_t(c_.window); }

bool PluginHost::FullScreenState() { return c_.fullScreenState && c_.fullScreenState(); }

intptr_t PluginHost::FlashControl() { return intptr_t(c_.flash.Interface()); }

void PluginHost::SetVariable(const std::string& name, const std::string& value) { c_.flash.SetVariable(name, value); }

std::optional<std::string> PluginHost::GetVariable(const std::string& name) { return c_.flash.GetVariable(name); }

void PluginHost::AddMemoryFile(const std::string& name, const std::string& content) {
    ax::AddMemoryFile(name, content);
}

char* PluginHost::AllocateText(const std::string& text) {
    // GMEM_FIXED makes the returned handle the address itself, so the plug-in can read the block
    // directly and release it with GlobalFree. The size counts the terminating zero.
    auto* block = static_cast<char*>(::GlobalAlloc(GMEM_FIXED, text.size() + 1));
    if (block) std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

} // namespace ax
