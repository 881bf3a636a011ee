/*
 * Parses PlaceObject, PlaceObject2 and PlaceObject3 bodies into one PlaceObjectTag. The first form
 * has a fixed layout of id, depth and matrix, plus a colour transform without alpha when bytes
 * remain. The later forms start with one or two flag bytes, and each field the flags name follows
 * in a fixed order. The clip-action bytes are kept as a span of the remaining body. operator==
 * compares every field, with effects and clip actions compared by content.
 */
#include "swf/place_object.h"

#include <algorithm>
#include <tuple>

#include "swf/swf_file.h"

namespace axplayer {

namespace {

// Bits of the first flag byte of PlaceObject2 and PlaceObject3.
enum : uint8_t {
    HasMove = 0x01,
    HasCharacter = 0x02,
    HasMatrix = 0x04,
    HasColorTransform = 0x08,
    HasRatio = 0x10,
    HasName = 0x20,
    HasClipDepth = 0x40,
    HasClipActions = 0x80,
};
// Bits of PlaceObject3's second flag byte.
enum : uint8_t {
    HasFilters = 0x01,
    HasBlendMode = 0x02,
    HasCacheAsBitmap = 0x04,
    HasClassName = 0x08,
    HasImage = 0x10,
    HasVisible = 0x20,
    HasBackground = 0x40,
};

} // namespace

bool PlaceObjectTag::operator==(const PlaceObjectTag& o) const {
    auto fields = [](const PlaceObjectTag& p) {
        return std::tie(p.depth, p.move, p.hasCharacter, p.characterId, p.hasMatrix, p.matrix, p.hasColorTransform,
                        p.colorTransform, p.hasRatio, p.ratio, p.hasName, p.name, p.clipDepth, p.className,
                        p.hasVisible, p.visible, p.hasBackground, p.background);
    };
    // Effects match when both are null, or when both are set and equal in content.
    bool sameEffects = effects && o.effects ? *effects == *o.effects : effects == o.effects;
    // Clip actions compare by their bytes, not by where the spans point.
    return fields(*this) == fields(o) && sameEffects && std::ranges::equal(clipActionBytes, o.clipActionBytes);
}

PlaceObjectTag ReadPlaceObject(ByteReader& r, uint16_t code) {
    PlaceObjectTag p;
    if (code == tag::PlaceObject) {
        p.hasCharacter = true;
        p.characterId = r.U16();
        p.depth = r.U16();
        p.hasMatrix = true;
        p.matrix = ReadMatrix(r);
        // The colour transform is optional in PlaceObject and is present only if bytes follow the
        // matrix. false means it has no alpha terms.
        if (!r.AtEnd()) {
            p.hasColorTransform = true;
            p.colorTransform = ReadColorTransform(r, false);
        }
        return p;
    }
    uint8_t flags = r.U8();
    // PlaceObject2 has no second byte, so flags2 of 0 turns off every PlaceObject3-only field.
    uint8_t flags2 = code == tag::PlaceObject3 ? r.U8() : 0;
    p.depth = r.U16();
    p.move = flags & HasMove;
    // The class name comes before the character id. It is read when HasClassName is set, or when
    // HasImage and HasCharacter are both set.
    if ((flags2 & HasClassName) || ((flags2 & HasImage) && (flags & HasCharacter))) p.className = r.CString();
    if (flags & HasCharacter) {
        p.hasCharacter = true;
        p.characterId = r.U16();
    }
    if (flags & HasMatrix) {
        p.hasMatrix = true;
        p.matrix = ReadMatrix(r);
    }
    if (flags & HasColorTransform) {
        p.hasColorTransform = true;
        p.colorTransform = ReadColorTransform(r, true);
    }
    if (flags & HasRatio) {
        p.hasRatio = true;
        p.ratio = r.U16();
    }
    if (flags & HasName) {
        p.hasName = true;
        p.name = r.CString();
    }
    // Clip depth has no has- flag and stays 0 when absent.
    if (flags & HasClipDepth) p.clipDepth = r.U16();
    // DisplayEffects is allocated only when one of its three bits is set, so effects stays null
    // otherwise.
    if (flags2 & (HasFilters | HasBlendMode | HasCacheAsBitmap)) {
        auto effects = std::make_shared<DisplayEffects>();
        if (flags2 & HasFilters) effects->filters = ReadFilterList(r);
        if (flags2 & HasBlendMode) effects->blendMode = ToBlendMode(r.U8());
        if (flags2 & HasCacheAsBitmap) effects->cacheAsBitmap = r.U8() != 0;
        p.effects = std::move(effects);
    }
    if (flags2 & HasVisible) {
        p.hasVisible = true;
        p.visible = r.U8() != 0;
    }
    if (flags2 & HasBackground) {
        p.hasBackground = true;
        p.background = ReadRgba(r);
    }
    // Everything left in the body is the clip-action record, which is not parsed here.
    if (flags & HasClipActions) p.clipActionBytes = r.Rest();
    return p;
}

} // namespace axplayer
