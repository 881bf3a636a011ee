#pragma once
// PlaceObject, PlaceObject2 and PlaceObject3 read into one structure; a field
// the tag leaves out keeps its has- flag false.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "swf/filters.h"
#include "swf/swf_types.h"

namespace axplayer {

struct PlaceObjectTag {
    uint16_t depth = 0;
    bool move = false;
    bool hasCharacter = false;
    uint16_t characterId = 0;
    bool hasMatrix = false;
    Matrix matrix;
    bool hasColorTransform = false;
    ColorTransform colorTransform;
    bool hasRatio = false;
    uint16_t ratio = 0;
    bool hasName = false;
    std::string name;
    uint16_t clipDepth = 0;
    std::string className; // PlaceObject3
    // PlaceObject3's filters, blend mode and bitmap caching; null when the
    // tag sets none.
    std::shared_ptr<const DisplayEffects> effects;
    // PlaceObject3 of later versions: read, not played.
    bool hasVisible = false;
    bool visible = true;
    bool hasBackground = false;
    Rgba background;
    // The CLIPACTIONS record, parsed by the script side.
    std::span<const uint8_t> clipActionBytes;

    // Effects and clip actions compare by content.
    bool operator==(const PlaceObjectTag& o) const;
};

// `code` is PlaceObject, PlaceObject2 or PlaceObject3; `r` covers the body.
PlaceObjectTag ReadPlaceObject(ByteReader& r, uint16_t code);

} // namespace axplayer
