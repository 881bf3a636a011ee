/*
 * Holds the tag tests and the router the appender calls once per packed file, with the file's tag
 * in sender.CurrentTag. Depending on `mode`, the router either ignores the file, points
 * sender.OutputStream at a stream it owns, or rewrites the file name and target directory for a
 * write to disk. The main pass also records every disk path, created subfolder, tool ini file and
 * satellite, and CleanUpPayload later removes them in reverse.
 */
#include "payload/payload_router.h"

#include <algorithm>

#include "base/ansi_text.h"
#include "base/error.h"
#include "payload/settings_record.h"

namespace ax {
namespace {

// compare clamps to the text's length, so text shorter than the prefix compares unequal and gives
// false.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void AddTrailingBackslash(std::string& path) {
    if (path.empty() || path.back() != '\\') path += '\\';
}

constexpr std::string_view kToolIniSuffix = ".kwirks.ini";
constexpr char kToolIniName[] = "kwirks.ini";

} // namespace

void ForceFolders(PayloadFileSystem& fs, std::string path) {
    // Dropping the trailing "\" makes "C:\a\" and "C:\a" the same request. Lengths of 2 or less,
    // such as "C:", end the recursion. For "C:\x\y" with "C:\x" missing, the call makes "C:\x"
    // first and then "C:\x\y".
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (path.size() <= 2 || fs.FolderExists(path)) return;
    size_t slash = path.rfind('\\');
    if (slash != std::string::npos) ForceFolders(fs, path.substr(0, slash));
    fs.MakeFolder(path);
}

bool IsFrameSchemeTag(const std::string& tag) { return StartsWith(tag, kTagFrameScheme); }
bool IsInMemoryTag(const std::string& tag) { return StartsWith(tag, kTagInMemoryFile); }

int ButtonPictureIndex(const std::string& tag) {
    if (!StartsWith(tag, kTagButtonStream)) return -1;
    // At most three characters are taken, so ":ButtonStream:007" gives "007" and then 7. Leading
    // spaces and a sign are accepted, so " 12" gives 12. A tag that ends right after the prefix
    // leaves no digits and throws.
    std::string digits = tag.substr(std::string_view(kTagButtonStream).size(), 3);
    size_t i = 0;
    while (i < digits.size() && digits[i] == ' ') ++i;
    bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
    if (i == digits.size()) throw Error("'" + digits + "' is not a valid integer value");
    int value = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') throw Error("'" + digits + "' is not a valid integer value");
        value = value * 10 + (digits[i] - '0');
    }
    return negative ? -value : value;
}

bool IsMemoryTag(const std::string& tag) {
    // A malformed button tag makes this throw, in any pass that asks, rather than return false.
    return IsFrameSchemeTag(tag) || ButtonPictureIndex(tag) >= 0 || IsInMemoryTag(tag);
}

void PayloadRouter::ClearMainPassLists() {
    // Only the four disk lists are emptied; the memory streams and recorded paths stay as they
    // are.
    writtenFiles.clear();
    createdFolders.clear();
    toolIniFiles.clear();
    satelliteFiles.clear();
}

void PayloadRouter::OnExtractFile(TOrvExeAppender& sender, std::string& fileName, std::string& directory,
                                  bool& ignore) {
    const std::string& tag = sender.CurrentTag;
    switch (mode) {
    case RouterMode::ScanPass:
        // Nothing is extracted in this pass. It only notes whether some file would reach disk,
        // meaning one with a non-empty tag that is not a memory tag, the movie or the settings
        // file. Files with an empty tag do not count.
        if (!tag.empty() && !IsMemoryTag(tag) && tag != kTagMainMovie && tag != kSettingsFileTag) diskFiles = true;
        ignore = true;
        return;
    case RouterMode::InstallerPass:
        if (tag == kTagFlashInstaller) {
            // systemTempFolder ends in "\", so plain concatenation gives the installer's full
            // path.
            directory = systemTempFolder;
            installerPath = directory + fileName;
        } else {
            ignore = true;
        }
        return;
    case RouterMode::MemoryPass:
        if (tag == kSettingsFileTag) {
            // The appender then writes the file into this router-owned stream instead of to disk.
            // The movie goes into the caller's stream given to the constructor.
            sender.OutputStream = &settingsStream;
        } else if (tag == kTagMainMovie) {
            movieFileName = fileName;
            sender.OutputStream = &movieStream;
        } else {
            ignore = true;
        }
        return;
    case RouterMode::MainPass:
        RouteMainPass(sender, fileName, directory, ignore);
        return;
    }
}

void PayloadRouter::RouteMainPass(TOrvExeAppender& sender, std::string& fileName, std::string& directory,
                                  bool& ignore) {
    std::string& tag = sender.CurrentTag;
    // The memory pass has already read these two files, so here they are skipped.
    if (tag == kSettingsFileTag || tag == kTagMainMovie) {
        ignore = true;
        return;
    }
    // Lowercasing comes first, so the recorded paths and the tool ini suffix test both see
    // lowercase. The extension keeps its dot: "Skin.BMP" gives ".bmp", and a name without a dot
    // gives an empty string.
    fileName = AsciiLower(fileName);
    size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);

    const int buttonIndex = ButtonPictureIndex(tag);
    bool audioPending = false, cursorPending = false;
    if (IsFrameSchemeTag(tag)) {
        // Each frame scheme file replaces the previous skin stream, so the last one in the session
        // wins.
        skinStream = std::make_unique<MemoryStream>();
        sender.OutputStream = skinStream.get();
        skinExtension = extension;
    } else if (IsInMemoryTag(tag)) {
        inMemoryFiles.emplace_back(fileName, std::make_unique<MemoryStream>());
        sender.OutputStream = inMemoryFiles.back().second.get();
    } else if (buttonIndex >= 0) {
        // The index is checked against the 12 skin pictures before any write. The vector only
        // grows, so index 5 on an empty vector makes 6 slots, with slots 0 to 4 left null.
        if (size_t(buttonIndex) >= kSkinPictureCount)
            throw Error("List index out of bounds (" + std::to_string(buttonIndex) + ")");
        skinPictures[size_t(buttonIndex)] = "UserBMP";
        if (buttonPictures.size() <= size_t(buttonIndex)) buttonPictures.resize(size_t(buttonIndex) + 1);
        buttonPictures[size_t(buttonIndex)] = std::make_unique<MemoryStream>();
        sender.OutputStream = buttonPictures[size_t(buttonIndex)].get();
    } else if (tag == kTagHookLibrary) {
        hookLibraryPath = directory + fileName;
        if (!hookLibraryNeeded) ignore = true;
        // `tag` refers to sender.CurrentTag, so this also changes the sender's state. A "." means
        // the file keeps the directory the appender proposed but is still recorded below, even
        // when it is ignored.
        tag = ".";
    } else if (tag == kTagAudioFile) {
        tag = ".";
        audioPending = true;
    } else if (tag == kTagCursorFile) {
        tag = ".";
        cursorPending = true;
    }

    const std::string& extractPath = sender.ExtractPath;
    // Any other non-empty tag that is not a satellite names a subfolder of ExtractPath. For
    // example, ExtractPath "R\" with tag "img" gives directory "R\img\". Each tag is forced to
    // exist only once per main pass.
    if (!tag.empty() && !StartsWith(tag, kTagSatellitePrefix)) {
        if (tag != ".") {
            directory = extractPath + tag;
            if (std::find(createdFolders.begin(), createdFolders.end(), tag) == createdFolders.end()) {
                ForceFolders(fs_, directory);
                createdFolders.push_back(tag);
            }
            AddTrailingBackslash(directory);
        }
        writtenFiles.push_back(directory + fileName);
        if (audioPending) audioFilePath = directory + fileName;
        if (cursorPending) cursorFilePath = directory + fileName;
        return;
    }
    // The suffix is 11 characters, so requiring more leaves a non-empty stem. For example, "tool"
    // plus the suffix becomes ExtractPath + "tool\" with the file renamed to the fixed ini name.
    // The folder is listed before the file, so the reverse clean-up erases the file first.
    // MakeFolder creates one level only, so ExtractPath must already exist.
    if (fileName.size() > 11 && EndsWith(fileName, kToolIniSuffix)) {
        directory = extractPath + fileName.substr(0, fileName.size() - kToolIniSuffix.size());
        fileName = kToolIniName;
        toolIniFiles.push_back(directory + "\\");
        toolIniFiles.push_back(directory + "\\" + kToolIniName);
        fs_.MakeFolder(directory);
        return;
    }
    // An empty-tag file that is not a tool ini is written where the appender proposes and is not
    // recorded anywhere.
    if (StartsWith(tag, kTagSatellitePrefix)) satelliteFiles.push_back({extractPath + fileName, tag});
}

} // namespace ax
