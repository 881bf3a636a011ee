#pragma once
// A project: the movie, the settings record and the other files to pack, as
// read from (and written back to) a TOML project file.
#include <cstdint>
#include <string>
#include <vector>

#include "payload/settings_record.h"
#include "pe_resources.h"

namespace ax::axpack {

inline constexpr char kProjectFileName[] = "project.toml";
// Name of the settings entry in the session; the runtime goes by its tag.
inline constexpr char kSettingsFileName[] = "settings.dat";

struct PackedFileSpec {
    std::string path; // on disk, UTF-8; relative to the project file's folder when written back
    std::string name; // stored name, ANSI
    std::string tag;  // ANSI
    std::string key;  // how messages name the entry, e.g. "project.toml:31: files[2]"
    // A skin's button picture file: packed as this picture class's name
    // followed by the file's bytes, the form the runtime reads.
    std::string pictureClass;
};

// The stand-in Flash control's installer, packed by `flash_installer = true`.
inline constexpr char kFlashInstallerName[] = "axflashsetup.exe";
inline constexpr char kDefaultInstallerPrompt[] =
    "This program needs the Flash Player ActiveX control, version %d or later, which is not installed on this "
    "computer.\r\n\r\nInstall the Flash control that comes with this program now? It is installed for you "
    "alone and needs no administrator rights.";

struct Project {
    std::string moviePath; // as for PackedFileSpec::path
    std::string movieName; // stored name, ANSI
    ProjectSettings settings;
    // Last-write time of the settings entry: the project file's.
    uint64_t settingsTime = 0;
    std::vector<PackedFileSpec> files;
    // Pack the stand-in Flash control's installer and offer it when the
    // machine has no Flash control.
    bool flashInstaller = false;
    // Pack the hook library that locking the keyboard and holding off the
    // screen saver need.
    bool lockDownLibrary = false;
    // The program's icon (an .ico file) and version texts, when the project
    // replaces the runtime's own.
    std::string iconPath;
    std::optional<VersionTexts> version;
};

// The texts a [version] table may give.
inline constexpr std::string_view kVersionKeys[] = {
    "Comments",         "CompanyName",      "FileDescription", "FileVersion",  "InternalName", "LegalCopyright",
    "LegalTrademarks",  "OriginalFilename", "PrivateBuild",    "ProductName",  "ProductVersion", "SpecialBuild"};

// The lock-down's hook library, packed by `lock_down_library = true`.
inline constexpr char kHookLibraryName[] = "axdll.dll";

// Reads and checks a project file; every file it names must exist and the
// movie must be a SWF. Paths come back resolved against the file's folder.
// Throws ax::Error naming the key or file and the limit.
Project LoadProject(const std::string& path);

// Adds the files that come with the runtime and that the project asks for
// (the Flash installer, the hook library), each from `runtimeFolder` unless
// `installerPath` names the installer. Throws when one does not exist.
void AddRuntimeCompanions(Project& project, const std::string& runtimeFolder, const std::string& installerPath);

// The project as TOML; paths are written as they are held.
std::string ProjectToToml(const Project& project, const std::string& comment);
// A commented starting point for a new project (`axpack init`).
std::string ProjectTemplate();

// Checks a file's bytes as the runtime will read them by its tag: a skin
// must be readable with every picture in it, a button picture must decode.
// Throws ax::Error saying what is wrong.
void CheckSkinPayload(std::span<const uint8_t> data, const std::string& name, const std::string& tag);

// Throws unless the bytes start with a SWF signature (FWS, CWS or ZWS).
void CheckSwfSignature(std::span<const uint8_t> head, const std::string& what);

} // namespace ax::axpack
