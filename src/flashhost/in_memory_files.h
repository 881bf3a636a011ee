#pragma once
// Files that exist only in memory: packed into the session, made by the
// runtime as answers ("EngineVars.txt", "ReadReg.txt") or handed over by
// plug-ins and other programs. The redirected file calls of the player find
// them by file name and read them through handles of their own range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

class InMemoryFiles {
public:
    static constexpr size_t kMaxFiles = 2'000'000;

    // The handle of the file at `index` is -2 - index.
    static constexpr int32_t HandleOf(size_t index) { return -2 - int32_t(index); }
    // The index a handle stands for, when it is one of ours and names a
    // stored file; every other value belongs to the system.
    std::optional<size_t> IndexOf(intptr_t handle) const;

    // Adds a file or, when a name equal but for letter case is stored,
    // replaces that entry (name, content, position). A full table takes no
    // new names.
    void Add(std::string_view name, std::string content);
    // The handle of the first file whose name equals the file-name part of
    // `path` (letter case ignored); its read position goes back to 0.
    std::optional<int32_t> Find(std::string_view path);

    // ReadFile: copies up to `count` bytes from the position on and moves it.
    uint32_t Read(size_t index, void* buffer, uint32_t count);
    // SetFilePointer: 0 from the start, 1 from the position, 2 from the end;
    // any other method leaves the position. Returns the new position.
    int32_t Seek(size_t index, int32_t distance, uint32_t method);
    uint32_t Size(size_t index) const { return uint32_t(contents_[index].size()); }
    size_t Count() const { return names_.size(); }
    const std::string& Name(size_t index) const { return names_[index]; }

private:
    std::vector<std::string> names_;
    std::vector<std::string> contents_;
    std::vector<int32_t> positions_;
};

// The block another program sends with WM_COPYDATA (dwData 111): a 32-bit
// little-endian name length, the name, a 32-bit content length, the content.
// Nothing when a length does not fit inside the block.
struct CopyDataFile {
    std::string name;
    std::string content;
};
inline constexpr uintptr_t kCopyDataAddFile = 111;
std::optional<CopyDataFile> ReadCopyDataFile(const void* data, size_t size);

} // namespace ax
