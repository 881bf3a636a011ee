#pragma once
// What the payload router and the runtime folder ask of the file system.
// The Windows shell implements it; tests fake it.
#include <string>

namespace ax {

class PayloadFileSystem {
public:
    enum class MakeResult { Created, Exists, Failed };

    virtual ~PayloadFileSystem() = default;
    virtual bool FolderExists(const std::string& path) = 0;
    // One level; the parent must exist.
    virtual MakeResult MakeFolder(const std::string& path) = 0;
    // Only an empty folder is removed.
    virtual bool RemoveEmptyFolder(const std::string& path) = 0;
    virtual bool EraseFile(const std::string& path) = 0;
    // A running instance holds the folder's mutex, or one of its files is open.
    virtual bool FolderInUse(const std::string& path) = 0;
    // Deletes the folder with everything in it.
    virtual bool DeleteTree(const std::string& path) = 0;
    // Lets pending window messages run.
    virtual void ProcessMessages() = 0;
    virtual void Pause(int milliseconds) = 0;
};

// Creates the folder and any missing parents; failures are ignored. Paths use "\".
void ForceFolders(PayloadFileSystem& fs, std::string path);

} // namespace ax
