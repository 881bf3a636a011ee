#include "flashhost/global_stream.h"

#include <cstring>

#include "base/error.h"

namespace ax {

GlobalStream::GlobalStream() {
    capacity_ = 64 * 1024;
    block_ = ::GlobalAlloc(GMEM_MOVEABLE, capacity_);
    if (!block_) throw Error("Out of memory");
}

GlobalStream::~GlobalStream() { Free(); }

void GlobalStream::Write(std::span<const uint8_t> bytes) {
    if (!block_) throw Error("The movie stream was already released");
    if (size_ + bytes.size() > capacity_) {
        size_t grown = capacity_;
        while (grown < size_ + bytes.size()) grown *= 2;
        HGLOBAL bigger = ::GlobalReAlloc(block_, grown, GMEM_MOVEABLE);
        if (!bigger) throw Error("Out of memory");
        block_ = bigger;
        capacity_ = grown;
    }
    auto* data = static_cast<uint8_t*>(::GlobalLock(block_));
    std::memcpy(data + size_, bytes.data(), bytes.size());
    ::GlobalUnlock(block_);
    size_ += bytes.size();
}

void GlobalStream::Free() {
    if (block_) ::GlobalFree(block_);
    block_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace ax
