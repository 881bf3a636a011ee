/*
 * Parses the settings' plug-in list byte by byte, matches command prefixes against sub-commands,
 * and checks that relative names stay inside their folder. The parser collects bytes in one
 * buffer: 0x0B hands the text so far to the prefix, and 0x0A closes the entry.
 */
#include "plugins/plugin_list.h"

#include "base/ansi_text.h"

namespace ax {

std::vector<PluginEntry> ParsePluginList(std::span<const uint8_t> field) {
    std::vector<PluginEntry> entries;
    PluginEntry current;
    std::string acc;
    for (uint8_t byte : field) {
        if (byte == kPrefixEnd) {
            current.PluginPrefix = std::move(acc);
            acc.clear();
        } else if (byte == kEntryEnd) {
            const size_t blank = acc.find(' ');
            if (blank == std::string::npos) {
                current.PluginFile.clear();
                current.PluginArguments = std::move(acc);
            } else {
                current.PluginFile = AsciiLower(std::string_view(acc).substr(0, blank));
                current.PluginArguments = acc.substr(blank + 1);
            }
            acc.clear();
            // Entries past the 100th are still parsed and then dropped, so their bytes never run
            // into an earlier entry.
            if (entries.size() < kMaxPlugins) entries.push_back(std::move(current));
            current = {};
        } else {
            acc += char(byte);
        }
    }
    return entries;
}

bool PrefixMatches(std::string_view prefix, std::string_view sub) {
    // The prefix is compared as stored while only `sub` is lower-cased, so "abc" matches "ABCdef".
    // An empty prefix matches nothing.
    return !prefix.empty() && sub.size() >= prefix.size() && AsciiLower(sub.substr(0, prefix.size())) == prefix;
}

bool StaysInsideFolder(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
        return false;
    if (name.front() == '\\' || name.front() == '/') return false;
    size_t start = 0;
    // The <= also visits the part after a final separator. For "a/.." the parts are "a" and "..",
    // and ".." fails; "a/" ends with an empty part, which passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        // Windows drops trailing dots and blanks, so "..." and ". ." climb too.
        if (!part.empty() && part.find_first_not_of(". ") == std::string_view::npos && part.find("..") != part.npos)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace ax
