#pragma once
// "Did you mean" suggestions for misspelt keys and tags.
#include <span>
#include <string>
#include <string_view>

namespace ax::axpack {

// The candidate closest to `name` (ignoring letter case), or empty when none
// is close enough to be a likely typo.
std::string NearestName(std::string_view name, std::span<const std::string_view> candidates);
// " (did you mean X?)" or empty.
std::string DidYouMean(std::string_view name, std::span<const std::string_view> candidates);

} // namespace ax::axpack
