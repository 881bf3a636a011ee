/*
 * Parses DefineButton and DefineButton2 bodies into a ButtonDef: first the state records, which
 * end at a zero flag byte, then the actions. DefineButton has one action list, the rest of the
 * tag, bound to release. DefineButton2 gives an offset to a chain of condition records, each sized
 * from its own start, and each action list is a slice of the reader's bytes. The equality
 * operators compare records and actions by content, including the effects they point to and the
 * action bytes.
 */
#include "swf/button.h"

#include <algorithm>
#include <tuple>

#include "swf/swf_file.h"

namespace axplayer {

namespace {

enum : uint8_t { StateBits = 0x0f, HasFilters = 0x10, HasBlendMode = 0x20 };

} // namespace

bool ButtonRecord::operator==(const ButtonRecord& o) const {
    auto fields = [](const ButtonRecord& b) {
        return std::tie(b.states, b.characterId, b.depth, b.matrix, b.colorTransform);
    };
    // When both records have effects they compare by value; otherwise they are equal only when
    // both are null.
    bool sameEffects = effects && o.effects ? *effects == *o.effects : effects == o.effects;
    return fields(*this) == fields(o) && sameEffects;
}

bool ButtonAction::operator==(const ButtonAction& o) const {
    return mouseConditions == o.mouseConditions && overDownToIdle == o.overDownToIdle && keyCode == o.keyCode &&
           std::ranges::equal(actions, o.actions);
}

ButtonDef ReadButton(ByteReader& r, uint16_t code) {
    ButtonDef b;
    bool two = code == tag::DefineButton2;
    b.id = r.U16();
    size_t actionsAt = 0;
    if (two) {
        b.trackAsMenu = r.U8() & 1;
        // The offset counts from the offset field itself: a field at position 3 holding 20 puts
        // the actions at 23, and zero means there are none.
        size_t offsetField = r.Pos();
        uint16_t off = r.U16();
        if (off) actionsAt = offsetField + off;
    }
    for (;;) {
        uint8_t flags = r.U8();
        if (flags == 0) break;
        ButtonRecord rec;
        // The low four bits are the Up, Over, Down and Hit states.
        rec.states = flags & StateBits;
        rec.characterId = r.U16();
        rec.depth = r.U16();
        rec.matrix = ReadMatrix(r);
        if (two) {
            rec.colorTransform = ReadColorTransform(r, true);
            // Effects are allocated only when a filter or blend flag is set, so records without
            // them keep a null pointer.
            if (flags & (HasFilters | HasBlendMode)) {
                auto effects = std::make_shared<DisplayEffects>();
                if (flags & HasFilters) effects->filters = ReadFilterList(r);
                if (flags & HasBlendMode) effects->blendMode = ToBlendMode(r.U8());
                rec.effects = std::move(effects);
            }
        }
        b.records.push_back(std::move(rec));
    }
    if (!two) {
        b.actions.push_back({.mouseConditions = cond::OverDownToOverUp, .actions = r.Rest()});
        return b;
    }
    if (!actionsAt) return b;
    // The target must lie between the end of the records and the end of the tag before the reader
    // skips forward to it.
    if (actionsAt < r.Pos()) r.Fail("action offset points into the button records");
    if (actionsAt > r.Size()) r.Fail("action offset past the end of the tag");
    r.Skip(actionsAt - r.Pos());
    for (;;) {
        // Four bytes are needed for the size field and the two condition bytes.
        if (r.Remaining() < 4) r.Fail("button condition cut off");
        size_t start = r.Pos();
        uint16_t size = r.U16();
        ButtonAction a;
        a.mouseConditions = r.U8();
        uint8_t keyAndIdle = r.U8();
        // The key code is the upper seven bits and the idle flag is bit 0: byte 0x0F gives key 7
        // with overDownToIdle set.
        a.keyCode = keyAndIdle >> 1;
        a.overDownToIdle = keyAndIdle & 1;
        if (size == 0) { // the last condition runs to the end of the tag
            a.actions = r.Rest();
            b.actions.push_back(a);
            return b;
        }
        // The size includes this four-byte header, so a smaller size would take fewer bytes than
        // the reader has already read.
        if (size < 4 || start + size > r.Size())
            r.Fail("button condition size " + std::to_string(size) + " runs past the tag");
        // Takes the bytes up to start + size, which leaves the reader on the next condition
        // record.
        a.actions = r.Bytes(start + size - r.Pos());
        b.actions.push_back(a);
    }
}

} // namespace axplayer
