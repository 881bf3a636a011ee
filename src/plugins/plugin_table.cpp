/*
 * Keeps one PluginSlot per parsed entry and walks the first count_ of them at each stage: loading
 * and initialising, offering commands, notifying and unloading. count_ bounds every loop, and
 * UnloadPlugins sets it to 0 before calling out, so a plug-in that calls back during unload
 * reaches no slot. An exception from a plug-in call is caught per slot and is either shown in a
 * message box or ignored.
 */
#include "plugins/plugin_table.h"

#include "plugins/plugin_abi.h"

namespace ax {

void PluginTable::ParsePluginList(std::span<const uint8_t> plugInList) {
    slots_.clear();
    for (PluginEntry& entry : ax::ParsePluginList(plugInList)) {
        PluginSlot slot;
        // Moves the parsed fields into the slot's PluginEntry base; the module and the handler
        // start empty.
        static_cast<PluginEntry&>(slot) = std::move(entry);
        slots_.push_back(std::move(slot));
    }
    count_ = slots_.size();
}

void PluginTable::LoadPlugins(const std::string& runtimeFolder) {
    for (size_t i = 0; i < count_; ++i) {
        PluginSlot& slot = slots_[i];
        // A name that would leave the runtime folder is no packed plug-in.
        if (StaysInsideFolder(slot.PluginFile)) {
            try {
                slot.PluginModule = libraries_.Load(runtimeFolder + slot.PluginFile);
            } catch (const std::exception&) {
                libraries_.ShowMessage(kLoadError + slot.PluginFile);
                slot.PluginModule = 0;
            }
        }
        // A slot whose name left the folder skips the load and arrives here with module 0.
        // Clearing the prefix makes PrefixMatches fail for it, so no command reaches it.
        if (!slot.PluginModule) {
            slot.PluginPrefix.clear();
            continue;
        }
        slot.PluginCommandHandler = libraries_.Lookup(slot.PluginModule, AX_EXPORT_COMMAND);
        // The command handler is looked up before init runs; a missing init export is not an
        // error.
        if (PluginLibraries::Entry init = libraries_.Lookup(slot.PluginModule, AX_EXPORT_INIT)) {
            try {
                libraries_.Init(init, slot.PluginArguments);
            } catch (const std::exception&) {
                libraries_.ShowMessage(kInitError + slot.PluginFile);
            }
        }
    }
}

bool PluginTable::CallPluginCommandHandlers(std::string& sub) {
    uint8_t handled = 0;
    // The count is read again each time: a plug-in may end the run meanwhile.
    for (size_t i = 0; i < count_; ++i) {
        const PluginSlot& slot = slots_[i];
        if (!slot.PluginCommandHandler || !PrefixMatches(slot.PluginPrefix, sub)) continue;
        try {
            // `handled` is shared by all the handlers, so each may overwrite the value the one
            // before it left. A returned text becomes the `sub` tested against the next prefixes.
            if (std::optional<std::string> replaced = libraries_.Command(slot.PluginCommandHandler, sub, handled))
                sub = std::move(*replaced);
        } catch (const std::exception&) {
            // The next plug-in is asked all the same.
        }
    }
    return handled != 0;
}

void PluginTable::NotifyPlugins(const char* exportName) {
    for (size_t i = 0; i < count_; ++i) {
        const PluginSlot& slot = slots_[i];
        if (!slot.PluginModule) continue;
        PluginLibraries::Entry entry = libraries_.Lookup(slot.PluginModule, exportName);
        if (!entry) continue;
        try {
            libraries_.Notify(entry);
        } catch (const std::exception& e) {
            libraries_.ShowExceptionBox(e.what());
        }
    }
}

void PluginTable::UnloadPlugins() {
    // Zeroing count_ first means the loops of the other methods touch no slot while plug-ins are
    // being uninitialised.
    const size_t n = count_;
    count_ = 0;
    for (size_t i = 0; i < n; ++i) {
        PluginSlot& slot = slots_[i];
        if (!slot.PluginModule) continue;
        if (PluginLibraries::Entry uninit = libraries_.Lookup(slot.PluginModule, AX_EXPORT_UNINIT)) {
            try {
                libraries_.Uninit(uninit);
            } catch (const std::exception&) {
                libraries_.ShowMessage(kUninitError + slot.PluginFile);
            }
        }
        try {
            libraries_.Free(slot.PluginModule);
        } catch (const std::exception&) {
            libraries_.ShowMessage(kUnloadError + slot.PluginFile);
        }
        slot.PluginModule = 0;
        slot.PluginCommandHandler = nullptr;
    }
}

} // namespace ax
