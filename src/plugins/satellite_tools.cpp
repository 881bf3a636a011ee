#include "plugins/satellite_tools.h"

#include <algorithm>

#include "base/error.h"
#include "plugins/plugin_list.h"

namespace ax {
namespace {

constexpr char kToolIniName[] = "kwirks.ini";

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<std::string> ToolNameFromIni(std::span<const uint8_t> ini) {
    // The text ends at its first zero byte, line 1 at its first line break.
    const auto end = std::find_if(ini.begin(), ini.end(), [](uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
    const std::string line(ini.begin(), end);
    if (line.size() <= 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    std::string tool = line.substr(1, line.size() - 2);
    const std::string program = ToolProgramName(tool);
    if (program.find_first_of("\\/") != std::string::npos || !StaysInsideFolder(program)) return std::nullopt;
    return tool;
}

std::string ToolProgramName(const std::string& toolName) { return "K" + toolName + ".EXE"; }

void PrepareSatelliteTools(std::vector<std::string>& toolIniFiles, const std::vector<SatelliteFile>& satelliteFiles,
                           const std::string& runtimeFolder, SatelliteFileSystem& fs,
                           const std::function<void(const std::string&)>& reportError) {
    for (size_t i = toolIniFiles.size(); i-- > 0;) {
        const std::string folder = toolIniFiles[i];
        if (folder.empty() || folder.back() != '\\') continue;
        const std::string iniPath = folder + kToolIniName;
        std::optional<std::string> tool;
        try {
            const std::vector<uint8_t> ini = fs.ReadFile(iniPath);
            if (ini.empty() || ini.front() == 0) throw Error("The tool settings file " + iniPath + " is empty");
            tool = ToolNameFromIni(ini);
        } catch (const std::exception& e) {
            reportError(e.what());
            continue;
        }
        if (!tool) continue;
        const std::string program = ToolProgramName(*tool);
        // A failed copy is listed all the same: deleting it at exit is harmless.
        fs.CopyFileOver(runtimeFolder + program, folder + program);
        toolIniFiles.push_back(folder + program);
        const std::string tag = kToolSatelliteTag + Upper(program);
        for (const SatelliteFile& file : satelliteFiles) {
            if (file.tag != tag) continue;
            const std::string target = folder + FileNameOf(file.path);
            fs.CopyFileOver(file.path, target);
            toolIniFiles.push_back(target);
        }
    }
}

} // namespace ax
