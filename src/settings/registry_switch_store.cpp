#include "settings/registry_switch_store.h"

#include <exception>

#include "base/file_system.h"

namespace ax {

std::string SwitchesKeyPath() {
    const std::string exe = CurrentExecutablePath();
    return kSwitchesKeyPrefix + exe.substr(exe.find_last_of("\\/") + 1);
}

RegistrySwitchStore::RegistrySwitchStore(const std::string& keyPath, bool create) {
    registry_.SetRootKey(HKEY_CURRENT_USER);
    opened_ = registry_.OpenKey(keyPath, create);
}

std::optional<int32_t> RegistrySwitchStore::Read(const std::string& name) {
    if (!opened_ || !registry_.ValueExists(name)) return std::nullopt;
    try {
        return registry_.ReadInteger(name);
    } catch (const std::exception&) {
        // Another type than a number: as if it were missing.
        return std::nullopt;
    }
}

void RegistrySwitchStore::Write(const std::string& name, int32_t value) {
    if (!opened_) return;
    try {
        registry_.WriteInteger(name, value);
    } catch (const std::exception&) {
        // A refused write leaves the stored value.
    }
}

} // namespace ax
