#include "window/shape_cache.h"

namespace ax {
namespace {

// FNV-1a over the corners: cheap next to the scan that found the runs, and
// the runs are compared in full before a slot is taken as found.
uint64_t HashOf(const std::vector<Rect>& runs) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](int32_t v) {
        h ^= uint32_t(v);
        h *= 0x100000001b3ull;
    };
    for (const Rect& r : runs) {
        mix(r.left);
        mix(r.top);
        mix(r.right);
        mix(r.bottom);
    }
    return h;
}

} // namespace

ShapeCache::ShapeCache(size_t capacity) : entries_(capacity ? capacity : 1) {}

ShapeCache::Slot ShapeCache::Find(const std::vector<Rect>& runs) {
    const uint64_t hash = HashOf(runs);
    ++clock_;
    size_t oldest = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.lastUse && e.hash == hash && e.runs == runs) {
            e.lastUse = clock_;
            return {i, true};
        }
        if (e.lastUse < entries_[oldest].lastUse) oldest = i;
    }
    Entry& e = entries_[oldest];
    e.hash = hash;
    e.lastUse = clock_;
    e.runs.assign(runs.begin(), runs.end()); // keeps the slot's memory once it is large enough
    return {oldest, false};
}

void ShapeCache::Clear() {
    for (Entry& e : entries_) e.lastUse = 0;
}

} // namespace ax
