/*
 * Keeps rendered pictures of shapes keyed by shape id, device matrix, colour transform,
 * anti-aliasing and surface size, within a pixel budget. Find marks a hit as most recently used.
 * Add evicts the least recently used pictures until the new one fits, then hands back a zeroed
 * buffer for the caller to draw into. Composite blends a stored picture, premultiplied, onto a
 * surface.
 */
#include "render/shape_cache.h"

#include <algorithm>
#include <cstring>

#include "render/painter.h"

namespace axplayer {

bool ShapeCache::Key::operator==(const Key& o) const {
    // Matrices and transforms compare bit for bit: a picture is reused only
    // for exactly the same drawing.
    return shape == o.shape && std::memcmp(&toDevice, &o.toDevice, sizeof toDevice) == 0 &&
           std::memcmp(&cx, &o.cx, sizeof cx) == 0 && antiAlias == o.antiAlias && surfaceWidth == o.surfaceWidth &&
           surfaceHeight == o.surfaceHeight;
}

size_t ShapeCache::Hash::operator()(const Key& k) const {
    // Only some of the key's fields are hashed. Equality still compares every field, and keys that
    // are equal bit for bit always hash alike.
    uint64_t h = k.shape * 0x9e3779b97f4a7c15ull;
    for (double v : {k.toDevice.a, k.toDevice.b, k.toDevice.tx, k.toDevice.ty, k.cx.am, k.cx.rm}) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
    }
    return size_t(h ^ (h >> 32));
}

const ShapeCache::Picture* ShapeCache::Find(const Key& key) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) return nullptr;
    it->second.lastUse = ++clock_;
    return &it->second;
}

ShapeCache::Picture* ShapeCache::Add(const Key& key, int x, int y, int width, int height) {
    size_t size = size_t(width) * height;
    // A picture larger than a quarter of the budget is never cached, and the caller gets null.
    if (size > kMaxPixels / 4) return nullptr;
    while (pixels_ + size > kMaxPixels && !pictures_.empty()) {
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        pixels_ -= oldest->second.pixels.size();
        pictures_.erase(oldest);
    }
    Picture& p = pictures_[key];
    // When the key is already present, the old picture's pixels leave the count before they are
    // replaced.
    pixels_ -= p.pixels.size();
    p = {x, y, width, height, std::vector<uint32_t>(size, 0), ++clock_};
    pixels_ += size;
    return &p;
}

void ShapeCache::Composite(const Picture& picture, const Surface& surface) {
    for (int row = 0; row < picture.height; ++row) {
        const uint32_t* src = picture.pixels.data() + size_t(row) * picture.width;
        // No clipping is done here: the picture's rectangle has to lie within the surface.
        uint32_t* dst = surface.Row(picture.y + row) + picture.x;
        for (int i = 0; i < picture.width; ++i) {
            uint32_t s = src[i];
            uint32_t a = s >> 24;
            if (a == 255)
                dst[i] = s;
            else if (a)
                dst[i] = BlendOver(s, dst[i]);
        }
    }
}

} // namespace axplayer
