#pragma once
// How much memory one movie may take for what its file makes us allocate
// (edges, frame commands, decoded bitmaps). A small file can describe
// gigabytes; a 32-bit process must refuse that with a report rather than
// run out of memory.
#include <cstddef>

namespace axplayer {

class MemoryBudget {
public:
    static constexpr size_t kDefaultLimit = size_t(256) << 20;

    explicit MemoryBudget(size_t limit = kDefaultLimit) : limit_(limit) {}
    // Counts `bytes` more; false, counting nothing, when that would pass the
    // limit.
    bool Take(size_t bytes) {
        if (bytes > limit_ - used_) {
            exceeded_ = true;
            return false;
        }
        used_ += bytes;
        return true;
    }
    size_t Used() const { return used_; }
    size_t Limit() const { return limit_; }
    bool Exceeded() const { return exceeded_; }

private:
    size_t limit_;
    size_t used_ = 0;
    bool exceeded_ = false;
};

} // namespace axplayer
