/*
 * Suggests the closest known name to a misspelt one by case-insensitive edit distance, with a
 * cutoff that grows with the name's length.
 */
#include "nearest_name.h"

#include <algorithm>
#include <vector>

#include "base/ansi_text.h"

namespace ax::axpack {
namespace {

// Levenshtein distance kept in one row, where diagonal holds the previous row's value at j - 1.
// For example, "tga" and "tag" are 2 apart.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string NearestName(std::string_view name, std::span<const std::string_view> candidates) {
    const std::string lowerName = AsciiLower(name);
    std::string_view best;
    // A candidate must lie within max(2, length / 3) edits: a 12-character name allows 4, a
    // 5-character one allows 2. Strict < keeps the first of equally close candidates, and an empty
    // candidate list gives an empty result.
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (std::string_view candidate : candidates) {
        size_t d = EditDistance(lowerName, AsciiLower(candidate));
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return std::string(best);
}

std::string DidYouMean(std::string_view name, std::span<const std::string_view> candidates) {
    std::string nearest = NearestName(name, candidates);
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

} // namespace ax::axpack
