#pragma once
// A growable block of movable global memory: the movie is extracted into it
// and handed to the player through a stream over the same block, unchanged.
#include <windows.h>

#include "base/streams.h"

namespace ax {

class GlobalStream final : public WriteStream {
public:
    GlobalStream();
    ~GlobalStream() override;
    GlobalStream(const GlobalStream&) = delete;
    GlobalStream& operator=(const GlobalStream&) = delete;

    void Write(std::span<const uint8_t> bytes) override;
    size_t Size() const { return size_; }
    HGLOBAL Handle() const { return block_; }
    // Gives up the block: its memory is freed.
    void Free();

private:
    HGLOBAL block_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace ax
