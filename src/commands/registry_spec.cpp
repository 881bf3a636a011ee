/*
 * Splits a registry command's text into type, root, key path, value name and value text by peeling
 * optional prefixes off the front in turn.
 */
#include "commands/registry_spec.h"

#include "commands/fs_command_args.h"

namespace ax {

RegistrySpec ParseRegistrySpec(std::string_view spec) {
    RegistrySpec r;
    std::string_view t = spec;
    // A word before the first ":" that is none of the three type names stays in the text and ends
    // up in the key path.
    if (const size_t colon = t.find(':'); colon != std::string_view::npos) {
        const std::string word = Upper(t.substr(0, colon));
        if (word == "STRING" || word == "INT" || word == "INTEGER") {
            r.ValueType = word == "STRING" ? RegistryValueType::String : RegistryValueType::Integer;
            t.remove_prefix(colon + 1);
        }
    }
    // An unknown first segment stays in the key path, and the root remains CurrentUser.
    if (const size_t slash = t.find('\\'); slash != std::string_view::npos) {
        const std::string word = Upper(t.substr(0, slash));
        const bool known = word == "HKEY_CURRENT_USER" || word == "HKEY_LOCAL_MACHINE" || word == "HKEY_CLASSES_ROOT";
        if (word == "HKEY_LOCAL_MACHINE") r.RootKey = RegistryRoot::LocalMachine;
        if (word == "HKEY_CLASSES_ROOT") r.RootKey = RegistryRoot::ClassesRoot;
        if (known) t.remove_prefix(slash + 1);
    }
    // The split is at the last "\": "INT:HKEY_LOCAL_MACHINE\Software\App\Count=5" gives key
    // "Software\App", name "Count" and text "5". With no "\" left, the whole rest is the key path
    // and the name is empty.
    if (const size_t slash = t.rfind('\\'); slash != std::string_view::npos) {
        r.ValueName = std::string(t.substr(slash + 1));
        t = t.substr(0, slash);
    }
    r.KeyPath = std::string(t);
    if (const size_t equals = r.ValueName.find('='); equals != std::string::npos) {
        r.ValueText = r.ValueName.substr(equals + 1);
        r.ValueName.erase(equals);
    }
    return r;
}

std::string RegistryReply(std::string_view found, std::string_view value) {
    return "RegFound=" + std::string(found) + "&RegValue=" + std::string(value);
}

} // namespace ax
