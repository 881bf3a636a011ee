#pragma once
// DefineButton and DefineButton2: the state records and the actions with
// their conditions.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "swf/filters.h"
#include "swf/swf_types.h"

namespace axplayer {

// Mouse condition bits of a button action, in the order of the file's first
// condition byte.
namespace cond {
enum : uint8_t {
    IdleToOverUp = 0x01,      // roll over
    OverUpToIdle = 0x02,      // roll out
    OverUpToOverDown = 0x04,  // press
    OverDownToOverUp = 0x08,  // release
    OverDownToOutDown = 0x10, // drag out
    OutDownToOverDown = 0x20, // drag over
    OutDownToIdle = 0x40,     // release outside
    IdleToOverDown = 0x80,    // drag over, menu style
};
}

struct ButtonRecord {
    enum : uint8_t { Up = 1, Over = 2, Down = 4, Hit = 8 };
    uint8_t states = 0;
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    // DefineButton2 records' filters and blend mode; null when none is set.
    std::shared_ptr<const DisplayEffects> effects;

    bool operator==(const ButtonRecord& o) const;
};

struct ButtonAction {
    uint8_t mouseConditions = 0; // cond:: bits
    bool overDownToIdle = false;
    uint8_t keyCode = 0; // 0: none; 1-19 special keys, 32-126 characters
    std::span<const uint8_t> actions;

    bool operator==(const ButtonAction& o) const;
};

struct ButtonDef {
    uint16_t id = 0;
    std::vector<ButtonRecord> records;
    // DefineButton's single action list runs on release.
    std::vector<ButtonAction> actions;
    bool trackAsMenu = false;

    bool operator==(const ButtonDef&) const = default;
};

// `code` is DefineButton or DefineButton2; `r` covers the body. The action
// slices point into the reader's bytes.
ButtonDef ReadButton(ByteReader& r, uint16_t code);

} // namespace axplayer
