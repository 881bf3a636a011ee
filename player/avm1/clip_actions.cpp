/*
 * Parses a clip-actions record. It reads flag words of 16 or 32 bits, depending on the SWF
 * version, until a zero word appears. Each handler's actions are a view into `bytes`, so the input
 * must outlive the result.
 */
#include "avm1/clip_actions.h"

#include "swf/swf_reader.h"

namespace axplayer::avm1 {

ClipActions ReadClipActions(std::span<const uint8_t> bytes, int swfVersion) {
    ByteReader r(bytes, "clip actions");
    auto flags = [&]() -> uint32_t { return swfVersion >= 6 ? r.U32() : r.U16(); };
    ClipActions out;
    r.U16(); // reserved
    out.allEvents = flags();
    for (;;) {
        uint32_t events = flags();
        if (events == 0) break;
        ClipActionRecord rec;
        rec.events = events;
        uint32_t size = r.U32();
        if (size > r.Remaining()) r.Fail("handler of " + std::to_string(size) + " bytes runs past the record");
        auto body = r.Bytes(size);
        // For key press handlers, the first body byte is the key code, and it is cut off the
        // actions.
        if (events & EventBit(ClipEvent::KeyPress)) {
            if (body.empty()) r.Fail("key press handler without its key code");
            rec.keyCode = body[0];
            body = body.subspan(1);
        }
        rec.actions = body;
        out.records.push_back(rec);
    }
    return out;
}

} // namespace axplayer::avm1
