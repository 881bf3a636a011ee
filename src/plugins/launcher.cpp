/*
 * Splits a launcher command line at its first blank into a file name and parameters, and decides
 * from the name's extension whether to load a library, start a program or do nothing. It also
 * pulls the command out of a "beforeshow=" first line. Both work on the text alone.
 */
#include "plugins/launcher.h"

#include "base/ansi_text.h"
#include "plugins/plugin_list.h"

namespace ax {

LauncherAction DecideLauncher(const std::string& runtimeFolder, std::string_view commandLine) {
    LauncherAction action;
    const size_t blank = commandLine.find(' ');
    const std::string_view name = commandLine.substr(0, blank);
    // With no blank the parameters stay empty; "tool.dll a b" gives the name "tool.dll" and the
    // parameters "a b".
    if (blank != std::string_view::npos) action.parameters = commandLine.substr(blank + 1);
    action.path = runtimeFolder + std::string(name);
    if (!StaysInsideFolder(name)) return action;
    const size_t folderEnd = name.find_last_of("\\/");
    const std::string_view fileName = folderEnd == std::string_view::npos ? name : name.substr(folderEnd + 1);
    const size_t dot = fileName.rfind('.');
    // The extension keeps its dot and is lower-cased, so "Setup.EXE" counts as a program; a dot in
    // a folder part is ignored, and a file name without one leaves Kind::Nothing.
    const std::string extension = dot == std::string_view::npos ? std::string() : AsciiLower(fileName.substr(dot));
    if (extension == ".dll") {
        action.kind = LauncherAction::Kind::Library;
    } else if (extension == ".exe") {
        action.kind = LauncherAction::Kind::Program;
        // Quoted: a temporary folder with blanks in its path must not start
        // a program named after the path's first word.
        action.commandLine = "\"" + action.path + "\" " + action.parameters;
    }
    return action;
}

std::optional<std::string> BeforeShowCommand(std::string_view startupCommands) {
    constexpr std::string_view kWord = "beforeshow=";
    if (AsciiLower(startupCommands.substr(0, kWord.size())) != kWord) return std::nullopt;
    std::string_view rest = startupCommands.substr(kWord.size());
    rest = rest.substr(0, rest.find('\n'));
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return std::string(rest);
}

} // namespace ax
