#include "uninstall/uninstall_list.h"

#include "base/ansi_text.h"

namespace ax {
namespace {

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

struct RootName {
    const char* name;
    uint32_t key;
};
constexpr RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000u}, {"HKEY_CURRENT_USER", 0x80000001u},   {"HKEY_LOCAL_MACHINE", 0x80000002u},
    {"HKEY_USERS", 0x80000003u},        {"HKEY_CURRENT_CONFIG", 0x80000005u}, {"HKEY_DYN_DATA", 0x80000006u},
};

// A whole key is deleted with everything below it, so its path must name a
// key below the root: an empty part ("", a leading "\" or "\\") would reach
// the root itself or a key the list never named.
bool NamesKeyBelowRoot(std::string_view path) {
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return !path.empty() && path.front() != '\\' && path.find("\\\\") == std::string_view::npos;
}

bool ParseRegistryEntry(std::string_view argument, UninstallEntry& entry) {
    if (!argument.empty() && argument.front() == '|') return false;
    const size_t bar = argument.find('|');
    const std::string_view keyPart = argument.substr(0, bar);
    const size_t slash = keyPart.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string root = AsciiUpper(keyPart.substr(0, slash));
    entry.rootKey = 0;
    for (const RootName& r : kRoots)
        if (root == r.name) entry.rootKey = r.key;
    if (entry.rootKey == 0) return false;
    // A longer path cut short could name a different key, or a parent of the
    // one meant: such an entry removes nothing.
    const std::string_view keyPath = keyPart.substr(slash + 1);
    if (keyPath.size() > kMaxUninstallKeyPath) return false;
    entry.path.assign(keyPath);
    for (char& c : entry.path)
        if (c == '/') c = '\\';
    entry.valueName = bar == std::string_view::npos ? std::string() : std::string(argument.substr(bar + 1));
    return !entry.valueName.empty() || NamesKeyBelowRoot(entry.path);
}

bool ParseIniEntry(std::string_view argument, UninstallEntry& entry) {
    const size_t first = argument.find('|');
    if (first == std::string_view::npos) return false;
    const size_t second = argument.find('|', first + 1);
    if (second == std::string_view::npos) return false;
    entry.path.assign(argument.substr(0, first));
    entry.section.assign(argument.substr(first + 1, second - first - 1));
    entry.key.assign(argument.substr(second + 1));
    return !entry.path.empty() && !entry.section.empty();
}

} // namespace

std::string UninstallTextsSection(std::string_view executableFileName) {
    const size_t exe = AsciiLower(executableFileName).find(".exe");
    return exe == std::string::npos ? std::string() : std::string(executableFileName.substr(0, exe));
}

bool ParseUninstallLine(std::string_view line, UninstallEntry& entry) {
    // System calls take zero-terminated paths: a zero inside would name
    // something other than the line says.
    if (line.size() < 2 || line.find('\0') != std::string_view::npos) return false;
    entry = UninstallEntry{};
    entry.line.assign(line);
    const std::string prefix = AsciiUpper(line.substr(0, 2));
    const std::string_view argument = line.substr(2);
    if (prefix == "R:") {
        entry.action = UninstallAction::DeleteRegistry;
        return ParseRegistryEntry(argument, entry);
    }
    if (prefix == "I:") {
        entry.action = UninstallAction::ClearIniKey;
        return ParseIniEntry(argument, entry);
    }
    if (prefix != "D:" && prefix != "F:") return false;
    entry.action = prefix == "D:" ? UninstallAction::RemoveEmptyFolder : UninstallAction::DeleteFile;
    entry.path.assign(argument);
    return !entry.path.empty();
}

std::vector<UninstallEntry> ParseUninstallList(std::string_view text) {
    std::vector<UninstallEntry> entries;
    const std::vector<std::string_view> lines = SplitLines(text);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        UninstallEntry entry;
        if (ParseUninstallLine(*line, entry)) entries.push_back(std::move(entry));
    }
    return entries;
}

std::string UnremovedReport(const std::vector<std::string>& lines) {
    std::string text = "These items could not be removed:";
    for (const std::string& line : lines) text += "\r\n" + line;
    return text;
}

std::string SelfDeletingBatch(std::string_view executablePath, std::string_view batchPath) {
    // The command processor expands "%...%" even inside quotes; doubled, a
    // percent sign in a folder name stays itself.
    auto literal = [](std::string_view path) {
        std::string out;
        for (char c : path) out += c == '%' ? std::string("%%") : std::string(1, c);
        return out;
    };
    const std::string exe = literal(executablePath);
    return ":f\r\ndel \"" + exe + "\r\nif exist \"" + exe + "\" goto f\r\ndel \"" + literal(batchPath) + "\r\n";
}

} // namespace ax
