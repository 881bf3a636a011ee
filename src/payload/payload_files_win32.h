#pragma once
#include "payload/payload_files.h"

namespace ax {

// The payload file operations on the real file system.
class Win32PayloadFileSystem final : public PayloadFileSystem {
public:
    bool FolderExists(const std::string& path) override;
    MakeResult MakeFolder(const std::string& path) override;
    bool RemoveEmptyFolder(const std::string& path) override;
    bool EraseFile(const std::string& path) override;
    bool FolderInUse(const std::string& path) override;
    bool DeleteTree(const std::string& path) override;
    void ProcessMessages() override;
    void Pause(int milliseconds) override;
};

// The system's temp folder with its trailing "\".
std::string SystemTempFolder();
// The folder of a path, without a trailing "\".
std::string FolderOf(const std::string& path);

} // namespace ax
