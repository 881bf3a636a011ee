#pragma once
// The per-instance runtime folder under the user's temp folder, the movie's
// working folder, the environment published to child processes, and the
// clean-up of everything the main pass wrote.
#include <string>
#include <utility>
#include <vector>

#include "payload/payload_files.h"
#include "payload/payload_router.h"

namespace ax {

inline constexpr char kRuntimeFolderName[] = "Tsr_Rt";
inline constexpr char kInstanceSuffixBase[] = "_TSR_RT";

struct RuntimeFolder {
    std::string path;           // without a trailing "\"
    std::string firstCandidate; // temp folder + "Tsr_Rt"
    int counter = 0;
    std::string instanceSuffix; // "_TSR_RT" plus the counter when above 0
};

// Creates "Tsr_Rt", "Tsr_Rt1", ... under the temp folder: a stale folder that
// no instance uses is deleted and made again. Throws "Can't create dir ..."
// when a folder cannot be made for another reason than that it exists.
RuntimeFolder CreateRuntimeFolder(std::string tempFolder, PayloadFileSystem& fs);

// The name of the mutex that marks a folder in use: the path without a
// trailing "\" and with "/" for every "\".
std::string FolderMutexName(std::string folder);

// Whether the start folder is the movie's working folder, by WorkingFolderMode;
// mode 0 asks `scanFoundDiskFiles` (which runs the scan pass).
template <typename Scan> bool UseStartFolder(int workingFolderMode, Scan scanFoundDiskFiles) {
    if (workingFolderMode == 0) return !scanFoundDiskFiles();
    return workingFolderMode == 2;
}

struct EnvironmentInputs {
    std::string exePath; // full path of the running executable
    unsigned long processId = 0;
    uintptr_t mainWindow = 0;
    std::string runtimeFolder; // with its trailing "\"
    std::string initialDir;
    std::string tempFolder; // with its trailing "\"
    std::string movieFileName;
    bool movieFileEmptyOrMissing = true; // in the initial folder
};

std::vector<std::pair<std::string, std::string>> EnvironmentValues(const EnvironmentInputs& in);

inline constexpr int kDeleteAttempts = 22;
inline constexpr int kDeleteRetryMs = 111;

// Up to `attempts` deletions of a file that may still be in use, `retryMs`
// apart, letting pending messages run in between when asked; true once the
// file is gone.
bool EraseWithRetries(PayloadFileSystem& fs, const std::string& path, int attempts, int retryMs,
                      bool processMessages = false);

// Removes what the main pass wrote, in the order that lets folders empty out.
void CleanUpPayload(const PayloadRouter& router, const std::string& runtimeFolder, PayloadFileSystem& fs);

} // namespace ax
