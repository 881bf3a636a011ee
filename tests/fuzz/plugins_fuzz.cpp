// The bytes of a session that steer outside code, one parser per fuzzer
// (chosen when built): the plug-in list of the settings, with the plug-in
// table that loads and asks what it lists, and a satellite tool's
// "kwirks.ini" with the step that fills the tool's folder.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/error.h"
#include "plugins/plugin_table.h"
#include "plugins/satellite_tools.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

[[maybe_unused]] bool HasUpper(const std::string& text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// Every library loads and exports everything; each command handler hands
// back the command without its first character, so prefixes are re-tested.
class [[maybe_unused]] AllLoad : public ax::PluginLibraries {
public:
    Module Load(const std::string& path) override { return path.size(); }
    Entry Lookup(Module, const char*) override { return this; }
    void Init(Entry, const std::string&) override {}
    std::optional<std::string> Command(Entry, const std::string& sub, uint8_t& handled) override {
        handled = uint8_t(sub.size() & 1);
        if (sub.empty()) return std::nullopt;
        return sub.substr(1);
    }
    void Notify(Entry) override {}
    void Uninit(Entry) override {}
    void Free(Module) override {}
    void ShowMessage(const std::string&) override {}
    void ShowExceptionBox(const std::string&) override {}
};

class [[maybe_unused]] OneIni : public ax::SatelliteFileSystem {
public:
    explicit OneIni(std::span<const uint8_t> ini) : ini_(ini) {}
    std::vector<uint8_t> ReadFile(const std::string& path) override {
        if (path != "R\\tool\\kwirks.ini") throw ax::Error("Cannot open file " + path);
        return {ini_.begin(), ini_.end()};
    }
    bool CopyFileOver(const std::string&, const std::string& to) override {
        Check(to.rfind("R\\tool\\", 0) == 0);
        return true;
    }

private:
    std::span<const uint8_t> ini_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
#if defined(AX_FUZZ_PLUGIN_LIST)
    const auto entries = ax::ParsePluginList(bytes);
    Check(entries.size() <= ax::kMaxPlugins);
    size_t total = 0;
    for (const ax::PluginEntry& e : entries) {
        total += e.PluginPrefix.size() + e.PluginFile.size() + e.PluginArguments.size();
        Check(!HasUpper(e.PluginFile));
        Check(e.PluginFile.find(' ') == std::string::npos);
    }
    Check(total <= size);
    AllLoad libraries;
    ax::PluginTable table(libraries);
    table.ParsePluginList(bytes);
    table.LoadPlugins("R\\");
    for (size_t i = 0; i < table.PluginCount(); ++i) {
        std::string sub = table.Slot(i).PluginPrefix + "x";
        table.CallPluginCommandHandlers(sub);
    }
    table.NotifyPlugins("AfterShow");
    table.UnloadPlugins();
    Check(table.PluginCount() == 0);
#elif defined(AX_FUZZ_KWIRKS_INI)
    if (const auto tool = ax::ToolNameFromIni(bytes)) {
        Check(tool->size() + 2 <= size);
        Check(tool->find_first_of("\\/:") == std::string::npos);
    }
    OneIni files(bytes);
    std::vector<std::string> lists = {"R\\tool\\", "R\\tool\\kwirks.ini"};
    const std::vector<ax::SatelliteFile> satellites = {{"R\\face.bmp", "KWIRK.SATELLITE:KCLOCK.EXE"}};
    ax::PrepareSatelliteTools(lists, satellites, "R\\", files, [](const std::string&) {});
    Check(lists.size() <= 4);
#endif
    return 0;
}
