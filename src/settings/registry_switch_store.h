#pragma once
// The user's switches and the window placement under
// HKEY_CURRENT_USER\Software\Halvard Softworks\T2\<executable file name>.
#include <string>

#include "registry/registry3.h"
#include "settings/user_switches.h"

namespace ax {

inline constexpr char kSwitchesKeyPrefix[] = "Software\\Halvard Softworks\\T2\\";

class RegistrySwitchStore : public SwitchStore {
public:
    // With `create` the key is made when missing; without, a missing key
    // reads as empty and takes no writes.
    RegistrySwitchStore(const std::string& keyPath, bool create);
    bool Opened() const { return opened_; }
    std::optional<int32_t> Read(const std::string& name) override;
    void Write(const std::string& name, int32_t value) override;

private:
    T3Registry registry_;
    bool opened_ = false;
};

// The key's name for the running executable.
std::string SwitchesKeyPath();

} // namespace ax
