/*
 * Expands a path's macro word plus "%" into a real folder taken from MacroFolders. The order of
 * kMacroWords is the case number BaseFolder switches on, so the array and the switch must change
 * together.
 */
#include "commands/path_macros.h"

#include <array>
#include <string_view>

#include "commands/fs_command_args.h"

namespace ax {
namespace {

constexpr std::array<std::string_view, 6> kMacroWords = {"local", "mydoc", "myappdata", "mysol", "ttemp", "cdrom"};

// Cuts at the last "\" or "/", so "C:\App\run.exe" gives "C:\App"; a path with neither separator
// comes back whole.
std::string WithoutLastPart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string BaseFolder(size_t word, MacroFolders& folders) {
    switch (word) {
    case 0:
        return WithoutLastPart(folders.ExecutablePath());
    case 1:
        return folders.DocumentsFolder();
    case 2:
        return folders.AppDataFolder();
    case 3:
        return folders.AppDataFolder() + "\\Macromedia\\Flash Player\\localhost";
    case 4: {
        std::string folder = folders.RuntimeFolder();
        // One trailing separator is dropped because the expansion adds its own "\" before the rest
        // of the path.
        if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        return folder;
    }
    default:
        return folders.FirstCdromDrive();
    }
}

} // namespace

bool ExpandPathMacros(std::string& path, MacroFolders& folders, bool playerIs6OrNewer, const WideToAnsiFn& toAnsi) {
    if (playerIs6OrNewer) {
        const std::string lower = Lower(path);
        // Only the first word followed by an escaped "%" is decoded; the loop stops there.
        for (std::string_view word : kMacroWords) {
            const size_t at = lower.find(std::string(word) + "_25");
            if (at == std::string::npos) continue;
            path = DecodeEscapedText(path, at + 1, toAnsi);
            break;
        }
    }
    const std::string lower = Lower(path);
    // Words are tried in array order, not by their place in the path, and anything before the
    // match is dropped: "mydoc%/saves/a.txt" with documents at "C:\Docs" becomes
    // "C:\Docs\saves\a.txt".
    for (size_t word = 0; word < kMacroWords.size(); ++word) {
        const size_t at = lower.find(std::string(kMacroWords[word]) + "%");
        if (at == std::string::npos) continue;
        std::string rest = path.substr(at + kMacroWords[word].size() + 1);
        for (char& c : rest)
            if (c == '/') c = '\\';
        const std::string base = BaseFolder(word, folders);
        // With no folder known, the path becomes just the remainder, such as "\saves\a.txt".
        if (base.empty()) {
            path = rest;
        } else {
            if (!rest.starts_with('\\')) rest.insert(rest.begin(), '\\');
            path = base + rest;
        }
        return true;
    }
    return false;
}

} // namespace ax
