/*
 * Decodes a movie's bitmap characters when they are first asked for and caches the result by
 * character id. Get looks in the cache first and then in the movie dictionary. Each decode charges
 * its pixel bytes to the shared memory budget. A decode error or a refused charge is queued as a
 * problem text for TakeProblems.
 */
#include "engine/bitmap_store.h"

#include "swf/jpeg.h"

namespace axplayer {

namespace {

// Bytes a bitmap of that many pixels takes once decoded.
size_t DecodedBytes(size_t pixels) { return pixels * sizeof(uint32_t); }

// Reads the tag behind the character after skipping its id. It then picks the lossless reader
// (format 2 for the alpha variant) or the JPEG reader with the movie's shared tables.
BitmapDef Decode(const MovieDef& def, const Character& c) {
    ByteReader r = def.file->Reader(c.bitmapTag);
    r.U16(); // id
    if (c.tagCode == tag::DefineBitsLossless || c.tagCode == tag::DefineBitsLossless2)
        return ReadLosslessBitmap(r, c.tagCode == tag::DefineBitsLossless2 ? 2 : 1);
    return ReadJpegBitmap(r, c.tagCode, def.jpegTables);
}

} // namespace

const BitmapDef* BitmapStore::Get(uint16_t id) {
    auto known = decoded_.find(id);
    if (known != decoded_.end()) return known->second.get();
    auto it = def_.dictionary.find(id);
    if (it == def_.dictionary.end() || it->second.kind != Character::Kind::Bitmap) return nullptr;
    // The slot is made before decoding, so a failure leaves a null entry: later calls for that id
    // return null at once, without decoding or reporting again.
    std::unique_ptr<const BitmapDef>& slot = decoded_[id];
    try {
        auto bmp = std::make_unique<BitmapDef>(Decode(def_, it->second));
        // Four bytes per pixel: a 1000x1000 bitmap asks the budget for 4,000,000 bytes.
        if (!budget_.Take(DecodedBytes(bmp->pixels.size())))
            throw SwfError(TagName(it->second.tagCode) + " " + std::to_string(id) + ": decoded bitmap of " +
                           std::to_string(bmp->width) + "x" + std::to_string(bmp->height) +
                           " exceeds the memory budget of " + std::to_string(budget_.Limit() >> 20) + " MB");
        slot = std::move(bmp);
    } catch (const SwfError& e) {
        problems_.push_back(e.what());
    }
    return slot.get();
}

} // namespace axplayer
