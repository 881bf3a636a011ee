/*
 * Classifies the tags of packed files, checks tags and stored file names against the runtime's
 * rules, and tracks one session's files so that clashing ones are refused. ClassifyTag is the
 * single point of decision: CheckTag, NormalizeTag and SessionContents::Add all branch on its
 * result. Add runs CheckStoredName and CheckTag first. It then either counts a file the runtime
 * keeps in memory, or works out the lower-case path the file would take in the runtime folder and
 * records it in placed_, so two names that differ only in letter case still clash.
 */
#include "tags.h"

#include <array>

#include "base/ansi_text.h"
#include "base/error.h"
#include "nearest_name.h"

namespace ax::axpack {
namespace {

// Taking a prefix-length substr also covers a text shorter than the prefix, because substr then
// returns the whole shorter text, which cannot equal the prefix.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first, or text.size() - suffix.size() would wrap to a huge offset
    // for a short text.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Characters no Windows file or folder name may hold ("\" and "/" are
// delimiters, checked separately).
bool IsForbiddenInName(char c) {
    // The uint8_t cast keeps bytes 0x80 and above from reading as negative and so falling below
    // 0x20. Code-page letters therefore pass, and only control characters and the seven listed
    // ones are refused.
    return uint8_t(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

// The fixed tags against which a folder-looking tag is matched by NearestName, so that a near miss
// is reported rather than taken as a folder name.
constexpr std::array<std::string_view, 11> kKnownTags = {
    kSettingsFileTag, kTagMainMovie,    kTagAudioFile,    kTagHookLibrary,     kTagCursorFile,    kTagFlashInstaller,
    kTagFrameScheme,  kTagInMemoryFile, kTagButtonStream, kTagSatellitePrefix, kSatelliteFileTag,
};

// The button picture index, or -1 when the three characters are no number.
int ButtonIndex(std::string_view tag) {
    // The characters after the prefix: ":ButtonStream:011" gives "011" and so 11, while
    // ":ButtonStream:12" gives two characters and so -1.
    std::string_view digits = tag.substr(std::string_view(kTagButtonStream).size());
    if (digits.size() != 3) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// Exact and prefix tests run before the root and empty tests, and any tag they do not match
// becomes Folder. A Folder tag is therefore never empty, which makes the tag[0] reads in CheckTag
// and CheckFolderTag valid.
TagKind ClassifyTag(std::string_view tag) {
    if (tag == kSettingsFileTag) return TagKind::Settings;
    if (tag == kTagMainMovie) return TagKind::Movie;
    if (StartsWith(tag, kTagFrameScheme)) return TagKind::FrameScheme;
    if (StartsWith(tag, kTagInMemoryFile)) return TagKind::InMemoryFile;
    if (StartsWith(tag, kTagButtonStream)) return TagKind::ButtonStream;
    if (tag == kTagAudioFile || tag == kTagCursorFile || tag == kTagHookLibrary) return TagKind::Role;
    if (tag == kTagFlashInstaller) return TagKind::Installer;
    if (StartsWith(tag, kTagSatellitePrefix)) return TagKind::Satellite;
    if (tag == kRootTag) return TagKind::Root;
    if (tag.empty()) return TagKind::Untagged;
    return TagKind::Folder;
}

void CheckTag(std::string_view tag) {
    if (tag.size() > 255) throw Error("a tag holds at most 255 bytes");
    switch (ClassifyTag(tag)) {
    case TagKind::ButtonStream: {
        int n = ButtonIndex(tag);
        // ButtonIndex accepts any three digits, so "012" still gets here and is refused by the
        // picture count, with the same message as a malformed index.
        if (n < 0 || n >= int(kSkinPictureCount))
            throw Error("\"" + std::string(tag) + "\" must be \":ButtonStream:\" followed by three digits, 000 to 011");
        break;
    }
    case TagKind::Satellite:
        // Only tags carrying the full file prefix are checked. Lower-case letters in the program
        // name are refused, while digits and other characters pass.
        if (StartsWith(tag, kSatelliteFileTag)) {
            std::string_view program = tag.substr(std::string_view(kSatelliteFileTag).size());
            for (char c : program)
                if (c >= 'a' && c <= 'z')
                    throw Error("\"" + std::string(tag) +
                                "\": the program name must be in capitals, or it never matches the tool's program");
        }
        break;
    case TagKind::Folder: {
        // A misspelt role or memory tag would silently become a folder.
        std::string nearest = NearestName(tag, kKnownTags);
        // A leading ':' marks the runtime's own tag style, so ":InMemory:" is refused even when no
        // known tag is close enough to suggest.
        if (!nearest.empty() || tag[0] == ':')
            throw Error("unknown tag \"" + std::string(tag) + "\"" +
                        (nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)"));
        // Only tags that pass the misspelling test reach the path rules.
        CheckFolderTag(tag);
        break;
    }
    default:
        break;
    }
}

void CheckFolderTag(std::string_view tag) {
    auto fail = [&](const std::string& why) { throw Error("folder tag \"" + std::string(tag) + "\" " + why); };
    if (tag.empty()) fail("is empty");
    // Runs before the part loop so that a leading delimiter gets this message, rather than the
    // empty-folder-name one the loop would give.
    if (tag[0] == '\\' || tag[0] == '/') fail("must be relative to the runtime folder");
    // Checked before the loop, so "c:/windows" reports a drive rather than the forbidden ':'
    // character.
    if (tag.size() >= 2 && tag[1] == ':') fail("must not name a drive");
    size_t start = 0;
    for (;;) {
        size_t end = tag.find_first_of("\\/", start);
        std::string_view part = tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty last part is allowed, so a trailing delimiter as in "images/big/" passes, while
        // "a//b" fails.
        if (part.empty() && end != std::string_view::npos) fail("has an empty folder name");
        if (part == "." || part == "..") fail("must not contain \".\" or \"..\" folders");
        for (char c : part)
            if (IsForbiddenInName(c)) fail("holds a character that folder names cannot hold");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

void CheckStoredName(std::string_view name) {
    auto fail = [&](const std::string& why) { throw Error("file name \"" + std::string(name) + "\" " + why); };
    if (name.empty()) fail("is empty");
    if (name.size() > 255) fail("is longer than 255 bytes");
    if (name == "." || name == "..") fail("is not a file name");
    for (char c : name) {
        if (c == '\\' || c == '/') fail("must not contain a folder");
        if (IsForbiddenInName(c)) fail("holds a character that file names cannot hold");
    }
}

std::string NormalizeTag(std::string_view tag) {
    std::string out(tag);
    for (char& c : out)
        if (c == '/') c = '\\';
    if (ClassifyTag(out) == TagKind::Folder)
        while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

void SessionContents::Add(std::string_view name, std::string_view tag) {
    CheckStoredName(name);
    CheckTag(tag);
    const std::string lowerName = AsciiLower(name);
    std::string place; // where the runtime writes the file, relative to its folder
    switch (ClassifyTag(tag)) {
    case TagKind::Settings:
        // The post-increment returns the old count, so only the second settings file throws. The
        // same holds for the movie counter below.
        if (settings_++) throw Error("a session holds one settings record");
        return;
    case TagKind::Movie:
        if (movies_++) throw Error("a session holds one main movie");
        return;
    case TagKind::FrameScheme:
        if (frameScheme_) throw Error("a session holds one \":FrameScheme:\" skin");
        frameScheme_ = true;
        return;
    case TagKind::ButtonStream:
        // set::insert reports false for an index already present, which catches the same picture
        // packed twice.
        if (!buttons_.insert(ButtonIndex(tag)).second)
            throw Error("button picture \"" + std::string(tag) + "\" is packed twice");
        return;
    case TagKind::InMemoryFile:
        // Kept in memory with no place in the runtime folder, so it never clashes with a written
        // file.
        return;
    case TagKind::Installer:
    case TagKind::Folder:
        // The lower-cased tag serves as the folder, so "Sub" and "sub" land in the same place.
        place = AsciiLower(tag) + "\\" + lowerName;
        break;
    case TagKind::Untagged:
    case TagKind::Satellite:
        // A tool's ini file gets a folder of the tool's name.
        if (lowerName.size() > 11 && EndsWith(lowerName, kToolIniSuffix)) {
            place = lowerName.substr(0, lowerName.size() - 11) + "\\kwirks.ini";
            break;
        }
        [[fallthrough]];
    case TagKind::Role:
    case TagKind::Root:
        place = lowerName;
        break;
    }
    // Every written file ends up here. A second file with the same lower-case place, such as
    // "A.TXT" after "a.txt" in the root, is refused.
    if (!placed_.insert(place).second)
        throw Error("two files would be written to \"" + place + "\" in the runtime folder (names are lower-cased)");
}

} // namespace ax::axpack
