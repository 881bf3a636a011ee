#pragma once
// The plug-ins of a run: loaded once from the runtime folder, offered the
// movie's prefixed commands, told before the window shows and after its
// first paint, and uninitialised and freed at exit. A plug-in that is
// missing, does not load, lacks an export or faults inside a call never
// stops the others or the runtime.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/plugin_list.h"

namespace ax {

// A plug-in raised an exception or crashed inside a call.
class PluginFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The libraries and the message boxes as the table uses them; the Windows
// shell loads real libraries, tests fake them. The calls that enter a
// plug-in throw PluginFault when the plug-in faults.
class PluginLibraries {
public:
    using Module = uintptr_t; // 0: none
    using Entry = void*;      // an export's address; nullptr: not exported

    virtual ~PluginLibraries() = default;
    // 0 when the library is missing or does not load.
    virtual Module Load(const std::string& path) = 0;
    virtual Entry Lookup(Module module, const char* exportName) = 0;
    virtual void Init(Entry init, const std::string& arguments) = 0;
    // The text the handler returned, if any.
    virtual std::optional<std::string> Command(Entry handler, const std::string& sub, uint8_t& handled) = 0;
    virtual void Notify(Entry notification) = 0;
    virtual void Uninit(Entry uninit) = 0;
    virtual void Free(Module module) = 0;
    // The plain message box, and the standard box of an exception.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowExceptionBox(const std::string& text) = 0;
};

inline constexpr char kLoadError[] = "Error loading plug-in ";
inline constexpr char kInitError[] = "Error initializing plug-in ";
inline constexpr char kUninitError[] = "Error uninitializing plug-in ";
inline constexpr char kUnloadError[] = "Error unloading plug-in ";

struct PluginSlot : PluginEntry {
    PluginLibraries::Module PluginModule = 0;
    PluginLibraries::Entry PluginCommandHandler = nullptr;
};

class PluginTable {
public:
    explicit PluginTable(PluginLibraries& libraries) : libraries_(libraries) {}

    // Fills the table from the settings field.
    void ParsePluginList(std::span<const uint8_t> plugInList);
    // Loads every entry from `runtimeFolder` (with its trailing separator)
    // and initialises it.
    void LoadPlugins(const std::string& runtimeFolder);
    // Offers a prefixed sub-command to every plug-in whose prefix it begins
    // with, in list order; a returned text replaces `sub` for the next ones
    // and the dispatcher. True when the last handler left "handled" set.
    bool CallPluginCommandHandlers(std::string& sub);
    // Calls an argument-less export ("BeforeShow", "AfterShow") of every plug-in.
    void NotifyPlugins(const char* exportName);
    // Uninitialises and frees every plug-in; no later call reaches one.
    void UnloadPlugins();

    size_t PluginCount() const { return count_; }
    const PluginSlot& Slot(size_t i) const { return slots_[i]; }

private:
    PluginLibraries& libraries_;
    std::vector<PluginSlot> slots_;
    size_t count_ = 0;
};

} // namespace ax
