#pragma once
// The clip-actions record of PlaceObject2/3: onClipEvent handlers, each
// with the events it answers and its action block.
#include <cstdint>
#include <span>
#include <vector>

namespace axplayer::avm1 {

// Clip events, in the bit order of the record's event flags.
enum class ClipEvent : uint8_t {
    Load,
    EnterFrame,
    Unload,
    MouseMove,
    MouseDown,
    MouseUp,
    KeyDown,
    KeyUp,
    Data,
    Initialize,
    Press,
    Release,
    ReleaseOutside,
    RollOver,
    RollOut,
    DragOver,
    DragOut,
    KeyPress,
    Construct,
};
constexpr uint32_t EventBit(ClipEvent e) { return 1u << static_cast<unsigned>(e); }

struct ClipActionRecord {
    uint32_t events = 0; // EventBit()s
    uint8_t keyCode = 0; // for KeyPress
    std::span<const uint8_t> actions;
};

struct ClipActions {
    uint32_t allEvents = 0;
    std::vector<ClipActionRecord> records;
};

// Reads the record from its slice of the tag (from the reserved field on).
// The event flags are 16 bits before SWF 6. Throws SwfError when the
// record is cut off or a size runs past the slice.
ClipActions ReadClipActions(std::span<const uint8_t> bytes, int swfVersion);

} // namespace axplayer::avm1
