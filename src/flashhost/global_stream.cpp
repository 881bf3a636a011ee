/*
 * Grows one movable global block by doubling and copies each write onto its end, locking the block
 * only for the copy.
 */
#include "flashhost/global_stream.h"

#include <cstring>

#include "base/error.h"
#include "base/unique_handle.h"

namespace ax {

GlobalStream::GlobalStream() {
    capacity_ = 64 * 1024;
    block_ = ::GlobalAlloc(GMEM_MOVEABLE, capacity_);
    if (!block_) throw Error("Out of memory");
}

GlobalStream::~GlobalStream() { Free(); }

void GlobalStream::Write(std::span<const uint8_t> bytes) {
    if (!block_) throw Error("The movie stream was already released");
    if (bytes.empty()) return;
    // Sizes near the address space's end must not wrap around into a small block.
    if (bytes.size() > SIZE_MAX - size_) throw Error("Out of memory");
    const size_t needed = size_ + bytes.size();
    if (needed > capacity_) {
        size_t grown = capacity_;
        while (grown < needed) grown = grown > SIZE_MAX / 2 ? needed : grown * 2;
        HGLOBAL bigger = ::GlobalReAlloc(block_, grown, GMEM_MOVEABLE);
        // On failure the old block, size and capacity stay as they were.
        if (!bigger) throw Error("Out of memory");
        block_ = bigger;
        capacity_ = grown;
    }
    GlobalLockGuard data(block_);
    std::memcpy(data.data() + size_, bytes.data(), bytes.size());
    size_ = needed;
}

void GlobalStream::Free() {
    if (block_) ::GlobalFree(block_);
    block_ = nullptr;
    // With block_ null, any later Write throws.
    size_ = capacity_ = 0;
}

} // namespace ax
