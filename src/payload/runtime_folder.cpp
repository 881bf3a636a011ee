/*
 * Works only through PayloadFileSystem. It picks and creates a unique runtime folder under the
 * temp folder, derives that folder's mutex name, builds the environment values handed to child
 * processes, and removes what the main pass wrote. Removal goes in reverse recording order: files
 * first, then folders.
 */
#include "payload/runtime_folder.h"

#include <algorithm>

#include "base/error.h"

namespace ax {
namespace {

std::string WithoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string FileNameOf(const std::string& path) {
    // The colon counts as a separator too, so "C:name.exe" gives "name.exe".
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool EraseWithRetries(PayloadFileSystem& fs, const std::string& path, int attempts, int retryMs, bool processMessages) {
    // Attempts are counted from 1, so a count of 1 or less means a single try with no pause. The
    // defaults of 22 tries at 111 ms allow 21 pauses, about 2.3 s in total.
    for (int attempt = 1;; ++attempt) {
        if (fs.EraseFile(path)) return true;
        if (attempt >= attempts) return false;
        fs.Pause(retryMs);
        if (processMessages) fs.ProcessMessages();
    }
}

RuntimeFolder CreateRuntimeFolder(std::string tempFolder, PayloadFileSystem& fs) {
    // The length is cut to 260 before the "\" is added, so the result can reach 261 characters.
    if (tempFolder.size() > 260) tempFolder.resize(260);
    if (tempFolder.empty() || tempFolder.back() != '\\') tempFolder += '\\';
    RuntimeFolder folder;
    folder.firstCandidate = tempFolder + kRuntimeFolderName;
    std::string candidate = folder.firstCandidate;
    for (;;) {
        auto result = fs.MakeFolder(candidate);
        if (result == PayloadFileSystem::MakeResult::Created) break;
        if (result == PayloadFileSystem::MakeResult::Failed) throw Error("Can't create dir " + candidate);
        // An existing folder that no instance uses is deleted, and the same name is tried again so
        // it is recreated empty. An in-use or undeletable folder moves on to "Tsr_Rt1", "Tsr_Rt2"
        // and so on.
        if (!fs.FolderInUse(candidate) && fs.DeleteTree(candidate)) continue;
        ++folder.counter;
        candidate = tempFolder + kRuntimeFolderName + std::to_string(folder.counter);
    }
    folder.path = candidate;
    folder.instanceSuffix = kInstanceSuffixBase;
    // Counter 0 gives "_TSR_RT", and counter 2 gives "_TSR_RT2".
    if (folder.counter > 0) folder.instanceSuffix += std::to_string(folder.counter);
    return folder;
}

std::string FolderMutexName(std::string folder) {
    folder = WithoutTrailingBackslash(folder);
    // "C:\T\Tsr_Rt\" becomes "C:/T/Tsr_Rt". Win32 treats "\" in object names as a namespace
    // separator.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

std::vector<std::pair<std::string, std::string>> EnvironmentValues(const EnvironmentInputs& in) {
    const std::string window = std::to_string(in.mainWindow);
    // When the movie is missing from the initial folder, the value is the initial folder joined
    // with the movie's name; otherwise it is the temp folder.
    const std::string projector = in.movieFileEmptyOrMissing ? in.initialDir + "\\" + in.movieFileName : in.tempFolder;
    return {
        {"TessaroLocalDir_Engine", in.exePath},
        {"TessaroEngine_ID", std::to_string(in.processId)},
        {"TessaroEngine_WH", window},
        {FileNameOf(in.exePath), window},
        {"TessaroLocalDir_Projector", projector},
        {"TessaroLocalDir_RootDir", in.runtimeFolder},
        {"TessaroLocalDir_InitialDir", WithoutTrailingBackslash(in.initialDir)},
    };
}

void CleanUpPayload(const PayloadRouter& router, const std::string& runtimeFolder, PayloadFileSystem& fs) {
    // Written files get a single try each, with pending messages run before every erase.
    for (const auto& file : router.writtenFiles) {
        fs.ProcessMessages();
        fs.EraseFile(file);
    }
    for (auto it = router.toolIniFiles.rbegin(); it != router.toolIniFiles.rend(); ++it) {
        // Entries ending in "\" are folders, listed ahead of their ini file. Walking in reverse
        // erases the file before the folder is removed.
        if (!it->empty() && it->back() == '\\')
            fs.RemoveEmptyFolder(*it);
        else
            EraseWithRetries(fs, *it, kDeleteAttempts, kDeleteRetryMs);
    }
    for (auto it = router.satelliteFiles.rbegin(); it != router.satelliteFiles.rend(); ++it)
        EraseWithRetries(fs, it->path, kDeleteAttempts, kDeleteRetryMs);
    const std::string root =
        runtimeFolder.empty() || runtimeFolder.back() == '\\' ? runtimeFolder : runtimeFolder + "\\";
    for (auto it = router.createdFolders.rbegin(); it != router.createdFolders.rend(); ++it) {
        std::string tag = WithoutTrailingBackslash(*it);
        // Each tag is removed from its deepest part upward: "a\b\c" tries "a\b\c", then "a\b",
        // then "a". Folders that still hold anything are left in place.
        while (!tag.empty()) {
            fs.RemoveEmptyFolder(root + tag);
            size_t slash = tag.rfind('\\');
            tag = slash == std::string::npos ? std::string() : tag.substr(0, slash);
        }
    }
}

} // namespace ax
