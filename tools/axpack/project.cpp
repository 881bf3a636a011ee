/*
 * Reads a TOML project file into a Project, checks it against what the runtime accepts, and writes
 * a Project back as TOML. LoadProject handles the keys in a fixed order: movie, companion flags,
 * icon, version, settings, files, skin, companions, plug-ins, then the splash and credits
 * pictures. Every stored name and tag is registered in one SessionContents, so a clash is reported
 * at the key that caused it. LoadProject only registers the companions' names;
 * AddRuntimeCompanions later appends their files from the runtime folder. ProjectTemplate gives a
 * commented starting file.
 */
#include "project.h"

#include <array>
#include <filesystem>

#include "base/ansi_text.h"
#include "base/error.h"
#include "base/file_system.h"
#include "nearest_name.h"
#include "skin/skin_file.h"
#include "plugin_list.h"
#include "settings_keys.h"
#include "tags.h"
#include "text_encoding.h"
#include "toml_text.h"
#include "ui/bitmap_file.h"
#include "ui/picture_command.h"

namespace ax::axpack {
namespace {

namespace fs = std::filesystem;

// Any other top-level key is rejected by CheckKeys, with a suggestion from this list.
constexpr std::array<std::string_view, 10> kTopKeys = {
    "movie", "movie_name", "flash_installer", "lock_down_library", "icon", "version", "settings", "plugins", "files",
    "skin"};

// Files that come with the runtime, packed when their project key is true.
struct RuntimeCompanion {
    const char* key;
    const char* name; // stored name, and the file's name beside the runtime
    const char* tag;
    // A pointer to the Project flag, so that LoadProject and AddRuntimeCompanions can read and set
    // either companion's flag in the same loop.
    bool Project::*wanted;
    const char* remedy; // what to do when the file is missing
};
constexpr RuntimeCompanion kRuntimeCompanions[] = {
    {"flash_installer", kFlashInstallerName, kTagFlashInstaller, &Project::flashInstaller,
     "name the installer with --installer, or set flash_installer = false"},
    {"lock_down_library", kHookLibraryName, kTagHookLibrary, &Project::lockDownLibrary,
     "it is built beside axengine.exe (name that runtime with --runtime), or set lock_down_library = false"},
};
constexpr std::array<std::string_view, 3> kPluginKeys = {"prefix", "file", "arguments"};
constexpr std::array<std::string_view, 3> kFileKeys = {"path", "name", "tag"};
constexpr std::array<std::string_view, 2> kSkinKeys = {"frame", "buttons"};
// Settings a skin needs unless the project gives them: the skin dresses a
// borderless, opaque window.
constexpr std::array<const char*, 3> kSkinSettings = {"UseSkin", "Borderless", "OpaqueWindow"};

// Gives "file:line: key" from the node's source position, or "project" when the parser recorded no
// file path. PackedFileSpec::key keeps it so that later errors can point back to the entry.
std::string Where(const toml::node& node, const std::string& key) {
    const auto& source = node.source();
    return (source.path ? *source.path : std::string("project")) + ":" + std::to_string(source.begin.line) + ": " + key;
}

// Each key is searched linearly through the known names. An unknown key is reported by its full
// dotted name, such as "files[2].paht", with DidYouMean's suggestion from the same list.
void CheckKeys(const toml::table& table, const std::string& where, std::span<const std::string_view> known) {
    for (const auto& [key, node] : table) {
        bool found = false;
        for (auto k : known) found = found || key == k;
        if (!found)
            FailAt(node, where.empty() ? key.str() : where + "." + std::string(key.str()),
                   "unknown key" + DidYouMean(key.str(), known));
    }
}

// `where` names the table in messages; empty for the top level.
const toml::node& Required(const toml::table& table, std::string_view key, const std::string& where) {
    // A missing key has no node of its own, so the failure is reported at the enclosing table.
    const toml::node* node = table.get(key);
    if (!node) FailAt(table, where.empty() ? std::string(key) : where + "." + std::string(key), "is missing");
    return *node;
}

std::string Utf8(const toml::node& node, const std::string& key) {
    // Only TOML strings are accepted; a number or boolean fails instead of being converted.
    const auto* s = node.as_string();
    if (!s) FailAt(node, key, "expects a string");
    return s->get();
}

// An existing file named by the project, resolved against its folder.
std::string ExistingFile(const toml::node& node, const std::string& key, const fs::path& base) {
    std::string given = Utf8(node, key);
    // Under std::filesystem rules an absolute path given in the project replaces base, so both
    // relative and absolute paths work.
    fs::path path = base / fs::path(given);
    // The error_code overload keeps filesystem errors from throwing; such a path counts as not
    // found, and so does a folder.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) FailAt(node, key, "file not found: " + path.string());
    return path.string();
}

// Folders are dropped: "data/levels.xml" is stored as "levels.xml", in the ANSI code page.
std::string StoredName(const std::string& path) { return Utf8ToAnsi(fs::path(path).filename().string()); }

std::vector<PluginEntry> ReadPlugins(const toml::array& list) {
    std::vector<PluginEntry> entries;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string key = "plugins[" + std::to_string(i) + "]";
        const auto* table = list.get(i)->as_table();
        if (!table) FailAt(*list.get(i), key, "expects a table { prefix, file, arguments }");
        CheckKeys(*table, key, kPluginKeys);
        PluginEntry e;
        // Only file is required; prefix and arguments default to empty. All three go through
        // AnsiString, like the other stored texts.
        e.file = AnsiString(Required(*table, "file", key), key + ".file");
        if (const auto* p = table->get("prefix")) e.prefix = AnsiString(*p, key + ".prefix");
        if (const auto* a = table->get("arguments")) e.arguments = AnsiString(*a, key + ".arguments");
        entries.push_back(e);
    }
    return entries;
}

// The runtime loads plug-ins from its folder, so each must be packed there.
void CheckPluginsPacked(const std::vector<PluginEntry>& plugins, const Project& project, const toml::node& where) {
    for (size_t i = 0; i < plugins.size(); ++i) {
        bool packed = false;
        for (const auto& f : project.files) {
            TagKind kind = ClassifyTag(f.tag);
            // These are the tag kinds this treats as landing in the runtime folder itself;
            // sub-folder and in-memory tags do not count.
            bool atRoot = kind == TagKind::Root || kind == TagKind::Untagged || kind == TagKind::Satellite;
            // Names are compared in ASCII lower case, so a packed "MyPlug.DLL" satisfies
            // "myplug.dll".
            packed = packed || (atRoot && AsciiLower(f.name) == AsciiLower(plugins[i].file));
        }
        if (!packed)
            FailAt(where, "plugins[" + std::to_string(i) + "].file",
                   "\"" + AnsiToUtf8(plugins[i].file) +
                       "\" is not packed into the runtime folder; add it to [[files]] with tag \".\"");
    }
}

// The splash and credits pictures come from the runtime folder: each must be
// packed there, as a bitmap the runtime can show.
void CheckPicturesPacked(const Project& project, const toml::table* settings, const toml::node& root) {
    // Read from the final settings, so a command counts whether it came from [settings] or from
    // the defaults.
    const std::pair<const char*, std::string> commands[] = {{"SplashCommand", project.settings.SplashCommand()},
                                                            {"CreditsCommand", project.settings.CreditsCommand()}};
    for (const auto& [key, command] : commands) {
        if (command.empty()) continue;
        const std::string picture = PictureFileFromCommand(command);
        // The error points at the setting when the project gives it, else at the document root.
        const toml::node* given = settings ? settings->get(key) : nullptr;
        const toml::node& where = given ? *given : root;
        const std::string fullKey = std::string("settings.") + key;
        const PackedFileSpec* packed = nullptr;
        for (const auto& f : project.files) {
            const TagKind kind = ClassifyTag(f.tag);
            const bool atRoot = kind == TagKind::Root || kind == TagKind::Untagged || kind == TagKind::Satellite;
            // There is no break: the last matching entry wins, and that entry's file is the one
            // checked below.
            if (atRoot && AsciiLower(f.name) == AsciiLower(picture)) packed = &f;
        }
        if (!packed)
            FailAt(where, fullKey,
                   "the picture \"" + AnsiToUtf8(picture) +
                       "\" is not packed into the runtime folder; add it to [[files]] with tag \".\"");
        try {
            // The bitmap is read from its source path and checked now, so a picture the runtime
            // cannot show fails at load time rather than in the built program.
            CheckBitmapFile(ReadBitmapFile(packed->path));
        } catch (const Error& e) {
            FailAt(where, fullKey, packed->path + ": " + e.what());
        }
    }
}

// The picture class a button picture file is packed as, by its extension.
std::string PictureClassOf(const std::string& path) {
    // The extension is lower-cased first, so ".JPEG" also maps to the JPEG class. An unknown
    // extension gives an empty class, which ReadSkin rejects.
    const std::string extension = AsciiLower(fs::path(path).extension().string());
    if (extension == ".bmp") return kBitmapClass;
    if (extension == ".jpg" || extension == ".jpeg") return kJpegClass;
    if (extension == ".ico") return kIconClass;
    return "";
}

// The [skin] table: the frame file, and for a border scheme its button pictures.
void ReadSkin(const toml::node& node, const fs::path& base, Project& project, SessionContents& contents,
              const toml::table* settings) {
    const auto* table = node.as_table();
    if (!table) FailAt(node, "skin", "expects a table { frame, buttons }");
    CheckKeys(*table, "skin", kSkinKeys);
    const toml::node& frameNode = Required(*table, "frame", "skin");
    PackedFileSpec frame;
    frame.key = Where(frameNode, "skin.frame");
    frame.path = ExistingFile(frameNode, "skin.frame", base);
    frame.name = StoredName(frame.path);
    frame.tag = kTagFrameScheme;
    const std::string extension = AsciiLower(fs::path(frame.path).extension().string());
    // The extension decides the kind, as the messages say: the border-scheme-only file may take
    // [skin.buttons]; the other kind carries its own pictures.
    if (extension != kBorderSchemeExtension && extension != kSkinFileExtension)
        FailAt(frameNode, "skin.frame",
               "a skin file ends in \".bsk\" (with button pictures) or \".bsc\" (border scheme only)");
    try {
        // The frame is registered before it is stored, so a name or tag already taken fails at
        // skin.frame.
        contents.Add(frame.name, frame.tag);
    } catch (const Error& e) {
        FailAt(frameNode, "skin.frame", e.what());
    }
    project.files.push_back(std::move(frame));
    if (const toml::node* buttons = table->get("buttons")) {
        const auto* list = buttons->as_table();
        if (!list) FailAt(*buttons, "skin.buttons", "expects a table of slot = \"picture file\"");
        if (extension != kBorderSchemeExtension)
            FailAt(*buttons, "skin.buttons",
                   "a \".bsk\" skin carries its own button pictures; [skin.buttons] goes with a \".bsc\" frame");
        for (const auto& [slotKey, pictureNode] : *list) {
            const std::string key = "skin.buttons." + std::string(slotKey.str());
            const std::string slotText(slotKey.str());
            // One or two digits only, so stoi can neither throw nor overflow before the slot is
            // compared with kButtonSlotCount.
            const bool digits = !slotText.empty() && slotText.size() <= 2 &&
                                slotText.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || std::stoi(slotText) >= int(kButtonSlotCount))
                FailAt(pictureNode, key, "a button slot is a number from 0 to 11");
            PackedFileSpec picture;
            picture.key = Where(pictureNode, key);
            picture.path = ExistingFile(pictureNode, key, base);
            picture.pictureClass = PictureClassOf(picture.path);
            if (picture.pictureClass.empty())
                FailAt(pictureNode, key, "a button picture is a .bmp, .jpg, .jpeg or .ico file");
            picture.name = StoredName(picture.path);
            // Pads the slot to three digits: "6" becomes "006" (substr from 0), and "11" becomes
            // "0011", cut to "011".
            const std::string number = "00" + slotText;
            picture.tag = std::string(kTagButtonStream) + number.substr(number.size() - 3);
            try {
                contents.Add(picture.name, picture.tag);
            } catch (const Error& e) {
                FailAt(pictureNode, key, e.what());
            }
            project.files.push_back(std::move(picture));
        }
    }
    // Only settings the project leaves out are set to 1; an explicit value, even 0, wins. Each
    // name must exist as a settings field, because the lookup result is dereferenced directly.
    for (const char* name : kSkinSettings)
        if (!settings || !settings->contains(name)) project.settings.SetNumber(*FindSettingsField(name), 1);
}

} // namespace

// A frame-scheme payload is validated by the lower-cased extension of its stored name. A button
// stream is unpacked and its picture decoded with its own class. Payloads with any other tag pass
// unchecked; failures propagate as thrown by those calls.
void CheckSkinPayload(std::span<const uint8_t> data, const std::string& name, const std::string& tag) {
    const TagKind kind = ClassifyTag(tag);
    if (kind == TagKind::FrameScheme) {
        ValidateSkin(data, AsciiLower(fs::path(name).extension().string()));
    } else if (kind == TagKind::ButtonStream) {
        const ButtonPictureData picture = ReadButtonStream(data);
        DecodePictureOfClass(picture.className, picture.data);
    }
}

void CheckSwfSignature(std::span<const uint8_t> head, const std::string& what) {
    // At least 8 bytes are required, then the uncompressed "FWS" or compressed "CWS"/"ZWS"
    // signature.
    const bool swf =
        head.size() >= 8 && (head[0] == 'F' || head[0] == 'C' || head[0] == 'Z') && head[1] == 'W' && head[2] == 'S';
    if (!swf) throw Error(what + " is not a Flash movie (no FWS, CWS or ZWS signature)");
}

Project LoadProject(const std::string& path) {
    toml::table root;
    try {
        // A parse error becomes an ax::Error in the form "path:line:column: description".
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        throw Error(path + ":" + std::to_string(e.source().begin.line) + ":" + std::to_string(e.source().begin.column) +
                    ": " + std::string(e.description()));
    }
    const fs::path base = fs::path(path).parent_path();
    Project project;
    project.settingsTime = FileLastWriteTime(path);
    CheckKeys(root, "", kTopKeys);

    const toml::node& movie = Required(root, "movie", "");
    project.moviePath = ExistingFile(movie, "movie", base);
    {
        InputFile file(project.moviePath);
        // The buffer is zero-filled and cut to the bytes actually read, so a file shorter than 8
        // bytes fails the signature check.
        std::array<uint8_t, 8> head{};
        size_t got = file.ReadAt(0, head);
        try {
            CheckSwfSignature(std::span(head).first(got), project.moviePath);
        } catch (const Error& e) {
            FailAt(movie, "movie", e.what());
        }
    }
    const toml::node* movieName = root.get("movie_name");
    try {
        // Without movie_name, the movie is stored under its own file name.
        project.movieName = movieName ? AnsiString(*movieName, "movie_name") : StoredName(project.moviePath);
    } catch (const Error& e) {
        FailAt(movie, "movie", e.what());
    }

    // Defaults first, so the companion flags and then [settings] can overwrite them.
    project.settings = DefaultSettings();
    for (const auto& companion : kRuntimeCompanions) {
        if (const toml::node* node = root.get(companion.key)) {
            const auto* flag = node->as_boolean();
            if (!flag) FailAt(*node, companion.key, "expects true or false");
            project.*companion.wanted = flag->get();
        }
    }
    // Set before ReadSettings, so values given in [settings] replace these two.
    if (project.flashInstaller) {
        // Offered with a clear question unless the settings say otherwise.
        project.settings.SetOfferPackedInstaller(1);
        project.settings.SetInstallerPrompt(kDefaultInstallerPrompt);
    }
    if (const toml::node* node = root.get("icon")) {
        project.iconPath = ExistingFile(*node, "icon", base);
        try {
            CheckIconFile(ReadWholeFile(project.iconPath), project.iconPath);
        } catch (const Error& e) {
            FailAt(*node, "icon", e.what());
        }
    }
    if (const toml::node* node = root.get("version")) {
        const auto* table = node->as_table();
        if (!table) FailAt(*node, "version", "expects a table");
        CheckKeys(*table, "version", kVersionKeys);
        // The texts follow kVersionKeys order, not the file's order, and absent keys are skipped.
        // An empty [version] table still gives a version resource with no texts.
        project.version.emplace();
        for (std::string_view key : kVersionKeys)
            if (const toml::node* text = table->get(key))
                project.version->strings.emplace_back(key, Utf8(*text, "version." + std::string(key)));
    }

    const toml::table* settings = nullptr;
    if (const toml::node* node = root.get("settings")) {
        settings = node->as_table();
        if (!settings) FailAt(*node, "settings", "expects a table");
        ReadSettings(*settings, project.settings);
    }

    SessionContents contents;
    // The settings file and the main movie are registered first, so a [[files]] entry reusing
    // their name or tag fails at that entry.
    contents.Add(kSettingsFileName, kSettingsFileTag);
    try {
        contents.Add(project.movieName, kTagMainMovie);
    } catch (const Error& e) {
        FailAt(movieName ? *movieName : movie, "movie_name", e.what());
    }
    if (const toml::node* node = root.get("files")) {
        const auto* list = node->as_array();
        if (!list) FailAt(*node, "files", "expects an array of tables [[files]]");
        for (size_t i = 0; i < list->size(); ++i) {
            const toml::node& item = *list->get(i);
            const std::string key = "files[" + std::to_string(i) + "]";
            const auto* table = item.as_table();
            if (!table) FailAt(item, key, "expects a table { path, name, tag }");
            CheckKeys(*table, key, kFileKeys);
            PackedFileSpec spec;
            spec.key = Where(item, key);
            spec.path = ExistingFile(Required(*table, "path", key), key + ".path", base);
            const toml::node* name = table->get("name");
            const toml::node* tag = table->get("tag");
            // Without a tag, the file gets kRootTag; a given tag is normalized first.
            spec.tag = tag ? NormalizeTag(AnsiString(*tag, key + ".tag")) : std::string(kRootTag);
            try {
                spec.name = name ? AnsiString(*name, key + ".name") : StoredName(spec.path);
                contents.Add(spec.name, spec.tag);
            } catch (const Error& e) {
                FailAt(item, key, e.what());
            }
            project.files.push_back(std::move(spec));
        }
    }

    if (const toml::node* node = root.get("skin")) ReadSkin(*node, base, project, contents, settings);

    // Companions are registered after the files and the skin, so a clash with them is reported at
    // the companion's flag.
    for (const auto& companion : kRuntimeCompanions) {
        if (!(project.*companion.wanted)) continue;
        try {
            contents.Add(companion.name, companion.tag);
        } catch (const Error& e) {
            FailAt(*root.get(companion.key), companion.key, e.what());
        }
    }
    // An installer counts as packed through flash_installer or through any [[files]] entry
    // carrying the installer tag.
    bool installerPacked = project.flashInstaller;
    for (const auto& f : project.files) installerPacked = installerPacked || f.tag == kTagFlashInstaller;
    // The error points at [settings] when present, else at the root.
    if (project.settings.OfferPackedInstaller() && !installerPacked)
        FailAt(settings ? static_cast<const toml::node&>(*settings) : static_cast<const toml::node&>(root),
               "settings.OfferPackedInstaller",
               "no Flash installer is packed to offer; set flash_installer = true or pack one with tag \"" +
                   std::string(kTagFlashInstaller) + "\"");

    if (const toml::node* node = root.get("plugins")) {
        const auto* list = node->as_array();
        if (!list) FailAt(*node, "plugins", "expects an array of tables [[plugins]]");
        // Both would fill the same setting, so the project must choose one.
        if (settings && settings->contains("PlugInList"))
            FailAt(*node, "plugins", "give either [[plugins]] or settings.PlugInList, not both");
        std::vector<PluginEntry> plugins = ReadPlugins(*list);
        std::string text;
        try {
            text = FormatPluginList(plugins);
        } catch (const Error& e) {
            FailAt(*node, "plugins", e.what());
        }
        const SettingsField& field = *FindSettingsField("PlugInList");
        // field.width is the byte capacity of PlugInList; a longer list fails rather than being
        // cut.
        if (text.size() > field.width)
            FailAt(*node, "plugins",
                   "the list takes " + std::to_string(text.size()) + " bytes; PlugInList holds at most " +
                       std::to_string(field.width));
        project.settings.SetText(field, text);
        // Checked after [[files]] and [skin] are read, so the plug-in may be packed by any of
        // those entries.
        CheckPluginsPacked(plugins, project, *node);
    }
    // Runs last, when every packed file is known.
    CheckPicturesPacked(project, settings, root);
    return project;
}

void AddRuntimeCompanions(Project& project, const std::string& runtimeFolder, const std::string& installerPath) {
    for (const auto& companion : kRuntimeCompanions) {
        if (!(project.*companion.wanted)) continue;
        // Only the Flash installer can come from elsewhere (--installer); the hook library always
        // comes from the runtime folder.
        const bool named = companion.wanted == &Project::flashInstaller && !installerPath.empty();
        const std::string path = named ? installerPath : (fs::path(runtimeFolder) / companion.name).string();
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            throw Error(std::string(companion.key) + ": \"" + path + "\" does not exist; " + companion.remedy);
        // The entry is appended after the project's own files; LoadProject has already registered
        // its name and tag.
        project.files.push_back({path, companion.name, companion.tag, companion.key, ""});
    }
}

std::string ProjectToToml(const Project& project, const std::string& comment) {
    std::string text = comment;
    text += "movie = " + TomlString(project.moviePath) + "\n";
    // movie_name and name are written only when they differ from the name the path gives, so
    // loading the text back yields the same names.
    if (project.movieName != StoredName(project.moviePath))
        text += "movie_name = " + TomlString(AnsiToUtf8(project.movieName)) + "\n";
    if (!project.iconPath.empty()) text += "icon = " + TomlString(project.iconPath) + "\n";
    if (project.version) {
        text += "\n[version]\n";
        for (const auto& [key, value] : project.version->strings) text += key + " = " + TomlString(value) + "\n";
    }

    // The list becomes [[plugins]] tables only when it splits back exactly; otherwise
    // SettingsToToml is told to keep it as a raw setting. Writing both forms would make
    // LoadProject reject the result.
    auto plugins = SplitPluginList(project.settings.PlugInList());
    if (plugins && plugins->empty()) plugins.reset(); // an empty list is the default
    text += "\n[settings]\n" + SettingsToToml(project.settings, !plugins);
    if (plugins) {
        for (const auto& p : *plugins)
            text += "\n[[plugins]]\nprefix = " + TomlString(AnsiToUtf8(p.prefix)) +
                    "\nfile = " + TomlString(AnsiToUtf8(p.file)) +
                    "\narguments = " + TomlString(AnsiToUtf8(p.arguments)) + "\n";
    }
    // Every entry in files is written, including any skin or companion entries appended earlier,
    // each as a plain [[files]] entry with its tag.
    for (const auto& f : project.files) {
        text += "\n[[files]]\npath = " + TomlString(f.path) + "\n";
        if (f.name != StoredName(f.path)) text += "name = " + TomlString(AnsiToUtf8(f.name)) + "\n";
        text += "tag = " + TomlString(AnsiToUtf8(f.tag)) + "\n";
    }
    return text;
}

std::string ProjectTemplate() {
    std::string text = R"(# axpack project file.
#
#   axpack build project.toml -o movie.exe
#
# Paths are relative to this file. Texts are UTF-8 here and are stored in the
# Windows-1252 code page. Every settings key below is commented out and shows
# its default; uncomment and change what the project needs.

# The main movie (FWS, CWS or ZWS). movie_name stores it under another name.
movie = "movie.swf"
# movie_name = "movie.swf"

# Packs the installer of the Flash control that comes with AX Engine. Where no
# Flash control is installed, the program asks (InstallerPrompt) whether to
# install it for the user, then plays. Sets OfferPackedInstaller unless
# [settings] says otherwise.
flash_installer = true

# Packs axdll.dll, the hook library that comes with AX Engine, which the
# settings LockSystemKeys and BlockScreenSaver need (CapturePrintScreen and
# DisableTaskSwitch need it packed too).
# lock_down_library = true

# The program's icon (an .ico file) and its version texts, in place of AX
# Engine's own. FileVersion and ProductVersion also give the numbers Windows
# shows ("1.2.3.4").
# icon = "movie.ico"
# [version]
# FileDescription = "My movie"
# FileVersion = "1.0.0.0"
# ProductName = "My movie"
# CompanyName = "Me"
# LegalCopyright = "(c) Me"

[settings]
WindowCaption = "My movie"

)";
    // The settings block from SettingsTemplate sits between the fixed header and the plug-in, skin
    // and files sections.
    text += SettingsTemplate();
    text += R"(# Plug-in libraries, loaded from the runtime folder. Each file must also be
# packed with tag "." (see [[files]]). The prefix must be lower case.
# [[plugins]]
# prefix = "myplug."
# file = "myplug.dll"
# arguments = "-v 2"

# A skinned window: the frame file (.bsk with its button pictures, or .bsc
# alone) and, with a .bsc, button pictures by slot (0 to 11, .bmp, .jpg or
# .ico). Sets UseSkin, Borderless and OpaqueWindow unless [settings] gives them.
# [skin]
# frame = "skin/frame.bsc"
# buttons = { 6 = "skin/close.bmp" }

# Other files to pack. "path" is required; "name" is the stored name (default:
# the file's own name); "tag" says what the runtime does with the file
# (default "."):
#   "."                        written to the runtime folder, deleted at exit
#   ""                         written to the runtime folder and left there
#   "images/big"               written to that sub-folder of the runtime folder
#   "The Audio File"           background music
#   "The Cursor File"          the mouse cursor
#   "ActiveX DLL"              the keyboard hook library (see lock_down_library)
#   "Flash ActiveX Installer"  the Flash installer offered when Flash is missing
#   ":FrameScheme:"            the skin, kept in memory
#   ":InMemoryFile:"           kept in memory; the movie opens it by name
#   ":ButtonStream:000"        button picture 000 to 011 of the skin
#   "KWIRK."                   a satellite tool's file ("KWIRK.SATELLITE:KCLOCK.EXE")
#
# [[files]]
# path = "sounds/loop.mp3"
# tag = "The Audio File"
#
# [[files]]
# path = "data/levels.xml"
# tag = ":InMemoryFile:"
)";
    return text;
}

} // namespace ax::axpack
