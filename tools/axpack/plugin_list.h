#pragma once
// The `PlugInList` settings text: per plug-in the command prefix, the byte
// 0x0B, the library file name, one blank, the argument text and the byte 0x0A.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ax::axpack {

struct PluginEntry {
    std::string prefix;
    std::string file;
    std::string arguments;
    bool operator==(const PluginEntry&) const = default;
};

inline constexpr size_t kMaxPlugins = 100;

// Throws ax::Error for an entry the runtime would read differently: a
// separator byte inside a part, a blank in the file name, capitals in the
// prefix (commands are lower-cased before the comparison), more than 100.
std::string FormatPluginList(const std::vector<PluginEntry>& entries);
// The entries, when formatting them gives back exactly this text.
std::optional<std::vector<PluginEntry>> SplitPluginList(std::string_view text);

} // namespace ax::axpack
