#pragma once
// Pictures of shapes as drawn at one matrix and colour transform, so that a
// shape that has not changed since the last frame costs one composite per
// pixel instead of flattening, rasterizing and painting it again. Source-over
// is associative, so compositing the picture equals drawing the shape.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/surface.h"
#include "swf/swf_types.h"

namespace axplayer {

class ShapeCache {
public:
    // Pixels kept at most, over all pictures (4 bytes each).
    static constexpr size_t kMaxPixels = size_t(4) << 20;

    struct Key {
        uint64_t shape = 0; // ShapeDef::serial
        Matrix toDevice;
        ColorTransform cx;
        bool antiAlias = true;
        int surfaceWidth = 0, surfaceHeight = 0;
        bool operator==(const Key& o) const;
    };
    struct Picture {
        int x = 0, y = 0, width = 0, height = 0; // on the surface
        std::vector<uint32_t> pixels;            // premultiplied, transparent where the shape did not paint
        uint64_t lastUse = 0;
    };

    // The picture drawn for the key, or null.
    const Picture* Find(const Key& key);
    // A cleared picture for the key at that place of the surface, older
    // pictures evicted to stay within kMaxPixels; null when it is too large
    // to keep.
    Picture* Add(const Key& key, int x, int y, int width, int height);
    static void Composite(const Picture& picture, const Surface& surface);

private:
    struct Hash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, Picture, Hash> pictures_;
    size_t pixels_ = 0;
    uint64_t clock_ = 0;
};

} // namespace axplayer
