/*
 * Carries out the movie's registry write and read requests. Each one parses the spec text, points
 * a T3Registry at the chosen root, opens the key, then writes or reads one value. Exceptions from
 * the registry class are swallowed, so each call either does its work or quietly stops part way.
 */
#include "commands/registry_commands.h"

#include <windows.h>

#include <exception>

#include "commands/fs_command_args.h"
#include "commands/registry_spec.h"
#include "registry/registry3.h"

namespace ax {
namespace {

// CurrentUser, and any other value, maps to HKEY_CURRENT_USER.
HKEY RootOf(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    default:
        return HKEY_CURRENT_USER;
    }
}

} // namespace

void WriteRegistryValue(std::string_view text, bool lazyWrite) {
    const RegistrySpec spec = ParseRegistrySpec(text);
    T3Registry registry;
    registry.SetRootKey(RootOf(spec.RootKey));
    registry.LazyWrite = lazyWrite;
    try {
        if (!registry.OpenKey(spec.KeyPath, true)) return;
        if (spec.ValueType == RegistryValueType::String) {
            registry.WriteString(spec.ValueName, spec.ValueText);
        } else if (auto number = ParseWholeNumber(spec.ValueText)) {
            registry.WriteInteger(spec.ValueName, *number);
        }
    } catch (const std::exception&) {
        // A refused write leaves the registry as it was.
    }
}

std::string ReadRegistryValue(std::string_view text) {
    const RegistrySpec spec = ParseRegistrySpec(text);
    T3Registry registry;
    registry.SetRootKey(RootOf(spec.RootKey));
    // found moves from "nothing" to "key" to "value" as each step succeeds. value starts as the
    // spec's "=text", so "INT:Software\App\Count=5" on a missing key answers
    // "RegFound=nothing&RegValue=5".
    std::string found = "nothing";
    std::string value = spec.ValueText;
    try {
        if (registry.OpenKeyReadOnly(spec.KeyPath)) {
            found = "key";
            if (registry.ValueExists(spec.ValueName)) {
                found = "value";
                value = spec.ValueType == RegistryValueType::String
                            ? registry.ReadString(spec.ValueName)
                            : std::to_string(registry.ReadInteger(spec.ValueName));
            }
        }
    } catch (const std::exception&) {
        // A value of the other kind: the answer keeps what was found so far.
    }
    return RegistryReply(found, value);
}

} // namespace ax
