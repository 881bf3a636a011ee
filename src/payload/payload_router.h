#pragma once
// Decides for every packed file, by its tag and the current pass, whether it
// goes into memory, onto disk, or nowhere, and keeps the lists of what was
// written so that it can be removed at exit.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/streams.h"
#include "payload/orv_exe_appender.h"
#include "payload/payload_files.h"

namespace ax {

enum class RouterMode { MemoryPass, InstallerPass, ScanPass, MainPass };

inline constexpr char kTagMainMovie[] = "Main Flash Movie";
inline constexpr char kTagHookLibrary[] = "ActiveX DLL";
inline constexpr char kTagAudioFile[] = "The Audio File";
inline constexpr char kTagCursorFile[] = "The Cursor File";
inline constexpr char kTagFlashInstaller[] = "Flash ActiveX Installer";
inline constexpr char kTagFrameScheme[] = ":FrameScheme:";
inline constexpr char kTagInMemoryFile[] = ":InMemoryFile:";
inline constexpr char kTagButtonStream[] = ":ButtonStream:";
inline constexpr char kTagSatellitePrefix[] = "KWIRK.";
inline constexpr size_t kSkinPictureCount = 12;

bool IsFrameSchemeTag(const std::string& tag);
bool IsInMemoryTag(const std::string& tag);
// The three characters after ":ButtonStream:" as a number, or -1 for other
// tags. Throws ax::Error when they are no number.
int ButtonPictureIndex(const std::string& tag);
bool IsMemoryTag(const std::string& tag);

struct SatelliteFile {
    std::string path;
    std::string tag;
};

class PayloadRouter {
public:
    // The movie goes to `movieStream`, which already holds its 8 reserved bytes.
    PayloadRouter(PayloadFileSystem& fs, WriteStream& movieStream) : movieStream(movieStream), fs_(fs) {}

    // The handler for TOrvExeAppender::OnExtractFile.
    void OnExtractFile(TOrvExeAppender& sender, std::string& fileName, std::string& directory, bool& ignore);
    TOnExtractFile Handler() {
        return [this](TOrvExeAppender& s, std::string& f, std::string& d, bool& i) { OnExtractFile(s, f, d, i); };
    }

    // Set before each pass.
    RouterMode mode = RouterMode::MemoryPass;
    bool hookLibraryNeeded = false; // main pass: write the hook library to disk
    std::string systemTempFolder;   // installer pass, with its trailing "\"

    // Memory pass.
    MemoryStream settingsStream;
    WriteStream& movieStream;
    std::string movieFileName;
    // Installer pass.
    std::string installerPath;
    // Scan pass.
    bool diskFiles = false;
    // Main pass.
    std::unique_ptr<MemoryStream> skinStream;
    std::string skinExtension;
    std::vector<std::pair<std::string, std::unique_ptr<MemoryStream>>> inMemoryFiles;
    std::vector<std::unique_ptr<MemoryStream>> buttonPictures;
    std::array<std::string, kSkinPictureCount> skinPictures;
    std::string hookLibraryPath;
    std::string audioFilePath;
    std::string cursorFilePath;
    std::vector<std::string> writtenFiles;
    std::vector<std::string> createdFolders;
    std::vector<std::string> toolIniFiles;
    std::vector<SatelliteFile> satelliteFiles;

    // Empties the lists the main pass fills.
    void ClearMainPassLists();

private:
    void RouteMainPass(TOrvExeAppender& sender, std::string& fileName, std::string& directory, bool& ignore);

    PayloadFileSystem& fs_;
};

} // namespace ax
