/*
 * Reads a whole file in one positioned read; a read shorter than the size reported just before it
 * throws.
 */
#include "base/file_system.h"

#include "base/error.h"

namespace ax {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    InputFile file(path);
    std::vector<uint8_t> bytes(size_t(file.Size()));
    if (file.ReadAt(0, bytes) != bytes.size()) throw Error("Stream read error on " + path);
    return bytes;
}

} // namespace ax
