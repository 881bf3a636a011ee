/*
 * Builds and parses the PlugInList settings text. FormatPluginList checks each entry against the
 * rules the runtime reads the list by, then joins the entries. SplitPluginList cuts a text at the
 * separator bytes and accepts the result only when formatting it gives back the same text, so both
 * directions share one set of rules.
 */
#include "plugin_list.h"

#include "base/ansi_text.h"
#include "base/error.h"

namespace ax::axpack {
namespace {

constexpr char kPrefixEnd = 0x0B;
constexpr char kEntryEnd = 0x0A;

} // namespace

std::string FormatPluginList(const std::vector<PluginEntry>& entries) {
    if (entries.size() > kMaxPlugins)
        throw Error("at most " + std::to_string(kMaxPlugins) + " plug-ins are loaded; the project lists " +
                    std::to_string(entries.size()));
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PluginEntry& e = entries[i];
        auto fail = [&](const std::string& why) {
            throw Error("plug-in " + std::to_string(i + 1) + " (" + e.file + "): " + why);
        };
        // The length 2 is given explicitly; the set holds both separator bytes.
        const std::string_view separators("\x0A\x0B", 2);
        if (e.prefix.find_first_of(separators) != std::string::npos ||
            e.file.find_first_of(separators) != std::string::npos ||
            e.arguments.find_first_of(separators) != std::string::npos)
            fail("the characters 10 and 11 separate the list and cannot appear in it");
        if (e.file.empty()) fail("the file name is empty");
        if (e.file.find(' ') != std::string::npos) fail("the file name must not contain a blank");
        if (AsciiLower(e.prefix) != e.prefix)
            fail("the prefix \"" + e.prefix +
                 "\" has capitals; commands are compared in lower case, so it would never match");
        // For example, prefix "myplug.", file "myplug.dll" and arguments "-v 2" give "myplug."
        // 0x0B "myplug.dll -v 2" 0x0A. The blank is written even when the arguments are empty, so
        // the file name always ends at the first blank.
        text += e.prefix + kPrefixEnd + e.file + ' ' + e.arguments + kEntryEnd;
    }
    return text;
}

std::optional<std::vector<PluginEntry>> SplitPluginList(std::string_view text) {
    std::vector<PluginEntry> entries;
    PluginEntry entry;
    std::string acc;
    for (char c : text) {
        if (c == kPrefixEnd) {
            entry.prefix = acc;
            acc.clear();
        } else if (c == kEntryEnd) {
            // Without a blank, the file is empty and the whole text becomes the arguments. The
            // check below then rejects the list, because FormatPluginList refuses an empty file
            // name.
            size_t blank = acc.find(' ');
            entry.file = blank == std::string::npos ? std::string() : acc.substr(0, blank);
            entry.arguments = blank == std::string::npos ? acc : acc.substr(blank + 1);
            entries.push_back(entry);
            entry = {};
            acc.clear();
        } else {
            acc += c;
        }
    }
    // Bytes after the last 0x0A, a second 0x0B in one entry, or an entry that fails the checks all
    // make the output differ or throw, and each gives nullopt. An empty text gives an empty list.
    try {
        if (FormatPluginList(entries) == text) return entries;
    } catch (const Error&) {}
    return std::nullopt;
}

} // namespace ax::axpack
