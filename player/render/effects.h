#pragma once
// Flash 8 filters and blend modes on a display object drawn into a layer of
// its own: the filters change the layer in place, the blend mode decides how
// it meets what is below.
#include <optional>
#include <span>

#include "render/surface.h"
#include "swf/filters.h"

namespace axplayer {

// Applies the filters in order to a premultiplied layer; `scale` turns the
// filters' pixels into the layer's. Returns the first filter kind it does not
// play (a convolution of more than 15x15 or of no cells), which it leaves
// out, or nothing.
std::optional<Filter::Kind> ApplyFilters(const Surface& layer, std::span<const Filter> filters, double scale);

// Composites the layer onto the destination (same size) with the blend mode.
void CompositeLayer(const Surface& layer, const Surface& dst, BlendMode mode);

const char* FilterName(Filter::Kind kind);

} // namespace axplayer
