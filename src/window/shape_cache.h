#pragma once
// The last few outlines a shaped window was given. An animated character
// cycles through a handful of poses, so most frames have the outline of one
// of them: that frame's region is then a copy of the one made for it before
// instead of one built again from every run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/window_placement.h"

namespace ax {

class ShapeCache {
public:
    explicit ShapeCache(size_t capacity);

    struct Slot {
        size_t index = 0;
        bool found = false; // false: the slot was given to these runs, its old outline forgotten
    };
    // The slot that holds an outline of exactly these runs, or, when none
    // does, the least recently used slot, which now holds them.
    Slot Find(const std::vector<Rect>& runs);
    void Clear();

private:
    struct Entry {
        uint64_t hash = 0;
        uint64_t lastUse = 0; // 0: never used
        std::vector<Rect> runs;
    };
    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
};

} // namespace ax
