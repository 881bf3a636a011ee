#pragma once
// The movie's bitmaps, decoded on first use (lossless and JPEG) and kept.
// Each decode is counted against the movie's memory budget; a bitmap that
// does not decode or does not fit is reported once and drawn as missing.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/movie_def.h"
#include "swf/bitmap.h"

namespace axplayer {

class BitmapStore {
public:
    BitmapStore(const MovieDef& def, MemoryBudget& budget) : def_(def), budget_(budget) {}
    // Null when the id names no bitmap or it could not be decoded.
    const BitmapDef* Get(uint16_t id);
    // Problems found since the last call.
    std::vector<std::string> TakeProblems() { return std::move(problems_); }

private:
    const MovieDef& def_;
    MemoryBudget& budget_;
    std::unordered_map<uint16_t, std::unique_ptr<const BitmapDef>> decoded_; // null: failed
    std::vector<std::string> problems_;
};

} // namespace axplayer
