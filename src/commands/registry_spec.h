#pragma once
// The argument of the movie's registry commands:
//   [STRING: | INT: | INTEGER:] [HKEY_CURRENT_USER\ | HKEY_LOCAL_MACHINE\ | HKEY_CLASSES_ROOT\] key\name[=text]
// It comes from the movie; nothing in it is trusted beyond these rules.
#include <string>
#include <string_view>

namespace ax {

enum class RegistryValueType { String, Integer };
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

struct RegistrySpec {
    RegistryValueType ValueType = RegistryValueType::String;
    RegistryRoot RootKey = RegistryRoot::CurrentUser;
    std::string KeyPath;
    std::string ValueName; // empty: the key's default value
    std::string ValueText; // written, or the answer when nothing can be read
};

RegistrySpec ParseRegistrySpec(std::string_view spec);

// The content of "ReadReg.txt": found is "nothing", "key" or "value".
inline constexpr char kReadRegFileName[] = "ReadReg.txt";
std::string RegistryReply(std::string_view found, std::string_view value);

} // namespace ax
