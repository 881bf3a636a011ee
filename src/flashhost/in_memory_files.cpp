/*
 * Keeps in-memory files in three parallel vectors that share one index: names, contents and read
 * positions. Find and IndexOf turn between an index and a negative handle, so the redirected file
 * calls can tell these handles from system ones before they touch the table. Read, Seek and Size
 * do no bounds check, so the caller must first get a valid index from IndexOf. ReadCopyDataFile
 * works apart from the table and only parses a length-prefixed block.
 */
#include "flashhost/in_memory_files.h"

#include <algorithm>
#include <cstring>

#include "base/byte_io.h"

namespace ax {
namespace {

// Only ASCII letters are folded, and every other byte must match exactly.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

} // namespace

std::optional<size_t> InMemoryFiles::IndexOf(intptr_t handle) const {
    // This is the inverse of HandleOf: handle -2 gives index 0 and -5 gives 3, while -1 and every
    // non-negative value give a negative index and are rejected.
    const int64_t index = -2 - int64_t(int32_t(handle));
    // A handle whose value does not fit in 32 bits is rejected, so its truncated low word cannot
    // pass for an index.
    if (int64_t(int32_t(handle)) != int64_t(handle) || index < 0 || uint64_t(index) >= names_.size())
        return std::nullopt;
    return size_t(index);
}

void InMemoryFiles::Add(std::string_view name, std::string content) {
    size_t index = names_.size();
    // Add is the only way names get in, and it replaces a match rather than storing a second one,
    // so at most one entry can match.
    for (size_t i = names_.size(); i-- > 0;)
        if (EqualIgnoringCase(names_[i], name)) {
            index = i;
            break;
        }
    if (index == names_.size()) {
        // A full table drops a new name with no sign of it, but an existing entry can still be
        // replaced.
        if (names_.size() >= kMaxFiles) return;
        names_.emplace_back();
        contents_.emplace_back();
        positions_.push_back(0);
    }
    // The stored spelling follows the new name, so adding "a.txt" over "A.TXT" renames the entry.
    names_[index] = std::string(name);
    positions_[index] = 0;
    contents_[index] = std::move(content);
}

std::optional<int32_t> InMemoryFiles::Find(std::string_view path) {
    if (names_.empty()) return std::nullopt;
    // Either slash ends the folder part, so "dir/sub\Data.txt" looks up "Data.txt".
    const size_t slash = path.find_last_of("/\\");
    const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (size_t i = 0; i < names_.size(); ++i)
        if (EqualIgnoringCase(names_[i], fileName)) {
            // Every successful Find rewinds the one shared position, even for a file that is
            // already open.
            positions_[i] = 0;
            return HandleOf(i);
        }
    return std::nullopt;
}

uint32_t InMemoryFiles::Read(size_t index, void* buffer, uint32_t count) {
    const std::string& content = contents_[index];
    const int32_t position = positions_[index];
    // A position moved before the start reads nothing, as one past the end does.
    if (position < 0 || size_t(position) >= content.size()) return 0;
    // Content of 10 bytes at position 7 with count 8 copies 3 bytes and moves to 10, so the next
    // Read returns 0.
    const uint32_t n = uint32_t(std::min<size_t>(count, content.size() - size_t(position)));
    std::memcpy(buffer, content.data() + position, n);
    positions_[index] = int32_t(uint32_t(position) + n);
    return n;
}

int32_t InMemoryFiles::Seek(size_t index, int32_t distance, uint32_t method) {
    int32_t& position = positions_[index];
    // 32-bit arithmetic that wraps, as the system's low-order word does.
    const auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
    if (method == 0) position = distance;
    if (method == 1) position = add(position, distance);
    // Method 2 counts from the content size: size 10 with distance -4 gives 6.
    if (method == 2) position = add(int32_t(Size(index)), distance);
    return position;
}

std::optional<CopyDataFile> ReadCopyDataFile(const void* data, size_t size) {
    if (!data) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    const auto text = [&](std::string& out) {
        // Each field is a 4-byte length and then that many bytes. The checks subtract from size
        // instead of adding to at, so a huge length cannot overflow them.
        if (size - at < 4) return false;
        const uint32_t length = LoadU32(bytes + at);
        at += 4;
        if (length > size - at) return false;
        out.assign(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        return true;
    };
    CopyDataFile file;
    // The name is parsed before the content, and any bytes after the content are ignored.
    if (!text(file.name) || !text(file.content)) return std::nullopt;
    return file;
}

} // namespace ax
