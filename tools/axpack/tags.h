#pragma once
// The tags of packed files and the rules the runtime applies to them: which
// files stay in memory, which land where in the runtime folder.
#include <set>
#include <string>
#include <string_view>

#include "payload/payload_router.h"
#include "payload/settings_record.h"

namespace ax::axpack {

// The runtime's tags are in payload_router.h; these are the builder's own.
// A satellite tool's accompanying files: this prefix and the program's name.
inline constexpr char kSatelliteFileTag[] = "KWIRK.SATELLITE:";
// The runtime folder itself; such files are deleted at exit.
inline constexpr char kRootTag[] = ".";
inline constexpr char kToolIniSuffix[] = ".kwirks.ini";

enum class TagKind {
    Settings,     // "Ini information"
    Movie,        // "Main Flash Movie"
    Role,         // audio, cursor, hook library: written to the runtime folder
    Installer,    // lands in a sub-folder of its own name
    FrameScheme,  // skin, kept in memory
    InMemoryFile, // kept in memory, opened by the movie by name
    ButtonStream, // button picture 0 to 11, kept in memory
    Satellite,    // "KWIRK." tags
    Root,         // "."
    Untagged,     // "": written to the runtime folder and left there at exit
    Folder,       // any other text: a folder relative to the runtime folder
};

TagKind ClassifyTag(std::string_view tag);
// Checks that a tag does what it appears to mean; throws ax::Error otherwise.
// Tags are in the ANSI code page, folders with "\" as the delimiter.
void CheckTag(std::string_view tag);
// A folder tag must stay inside the runtime folder: relative, no "." or ".."
// parts, no drive or stream colon.
void CheckFolderTag(std::string_view tag);
// A stored file name is one plain name without any directory part.
void CheckStoredName(std::string_view name);
// Project files may write folders with "/"; the session uses "\" and no
// trailing delimiter.
std::string NormalizeTag(std::string_view tag);

// Collects a session's files and rejects ones that clash with an earlier one
// (a second skin, the same button picture twice, two files written to the
// same place in the runtime folder).
class SessionContents {
public:
    // Checks the name and the tag too.
    void Add(std::string_view name, std::string_view tag);
    bool HasMovie() const { return movies_ > 0; }
    bool HasSettings() const { return settings_ > 0; }

private:
    int movies_ = 0;
    int settings_ = 0;
    bool frameScheme_ = false;
    std::set<int> buttons_;
    std::set<std::string> placed_; // lower-case paths in the runtime folder
};

} // namespace ax::axpack
