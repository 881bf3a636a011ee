/*
 * Copies from a borrowed span, clamped to the bytes past the offset; an offset at or past the end
 * reads nothing.
 */
#include "base/streams.h"

#include <algorithm>
#include <cstring>

namespace ax {

size_t MemorySource::ReadAt(int64_t offset, std::span<uint8_t> out) {
    if (offset < 0 || offset >= Size()) return 0;
    size_t n = std::min<size_t>(out.size(), bytes_.size() - size_t(offset));
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

} // namespace ax
