#pragma once
// The plug-in list of the project settings: which libraries of the runtime
// folder are plug-ins, the command prefix each claims and the argument text
// each is initialised with.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

inline constexpr size_t kMaxPlugins = 100;
inline constexpr uint8_t kPrefixEnd = 0x0B;
inline constexpr uint8_t kEntryEnd = 0x0A;

struct PluginEntry {
    std::string PluginPrefix;    // as written; empty: the plug-in takes no commands
    std::string PluginArguments; // handed to the plug-in's init entry
    std::string PluginFile;      // lower-cased, relative to the runtime folder
};

// Every entry of the field, first to last, at most 100: prefix, 0x0B, file
// name, one blank, arguments, 0x0A. Any byte, zero included, is text; bytes
// after the last 0x0A form no entry. An entry without a blank has no file
// name and all of its text as arguments.
std::vector<PluginEntry> ParsePluginList(std::span<const uint8_t> field);

// Whether `sub` reaches a plug-in with this prefix: its first characters,
// lower-cased, equal the prefix exactly, so a prefix with capitals never
// matches.
bool PrefixMatches(std::string_view prefix, std::string_view sub);

// Whether a relative name stays inside the folder it is appended to: no
// drive, no leading separator, no ".." part, no zero byte. Names from the
// session that fail this are not loaded, copied or started.
bool StaysInsideFolder(std::string_view relativeName);

} // namespace ax
