#pragma once
// The folders behind the path macros, asked of the system. The documents and
// application-data folders are kept once found; the replacements of the
// player's file calls may ask from several threads at once.
#include <mutex>
#include <string>

#include "commands/path_macros.h"

namespace ax {

class SystemMacroFolders : public MacroFolders {
public:
    std::string ExecutablePath() override;
    std::string DocumentsFolder() override;
    std::string AppDataFolder() override;
    std::string RuntimeFolder() override;
    std::string FirstCdromDrive() override;

    void SetRuntimeFolder(const std::string& folder);

private:
    std::string Cached(std::string& cache, int folderId);

    std::mutex mutex_;
    std::string documents_, appData_, runtimeFolder_;
};

// The shell's path of a special folder; empty when it has none.
std::string SpecialFolderPath(int folderId);

} // namespace ax
