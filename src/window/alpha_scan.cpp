#include "window/alpha_scan.h"

#include <algorithm>
#include <climits>

namespace ax {
namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

// Eight pixels at a time: fixed-size loops the compiler turns into a few
// vector operations, so long uniform spans cost little more than reading them.
constexpr int kSpan = 8;

bool SpanClear(const uint32_t* p) {
    uint32_t any = 0;
    for (int i = 0; i < kSpan; ++i) any |= p[i];
    return (any & kAlphaMask) == 0;
}

bool SpanOpaque(const uint32_t* p) {
    uint32_t all = kAlphaMask;
    for (int i = 0; i < kSpan; ++i) all &= (p[i] & kAlphaMask) ? kAlphaMask : 0;
    return all != 0;
}

const uint32_t* ImageRow(const uint32_t* bits, int width, int height, int y) {
    return bits + size_t(height - y - 1) * size_t(width);
}

} // namespace

bool RegionFromAlpha(const uint32_t* bits, int width, int height, AlphaRegion& region,
                     const std::optional<Rect>& sub) {
    region.runs.clear();
    region.bound = {};
    if (width > kMaxShapedWidth) return false;
    Rect b{0, 0, width, height};
    if (sub)
        b = {std::max(sub->left, 0), std::max(sub->top, 0), std::min(sub->right, width), std::min(sub->bottom, height)};
    region.bound = b;
    region.runs.reserve(size_t(std::max(b.bottom - b.top, 0)) * 2);
    for (int32_t y = b.top; y < b.bottom; ++y) {
        const uint32_t* row = ImageRow(bits, width, height, y);
        int32_t x = b.left;
        // Long runs of one kind are the rule in a character's frame; the two
        // tight loops below skip them without a state machine per pixel.
        for (;;) {
            while (x + kSpan <= b.right && SpanClear(row + x)) x += kSpan;
            while (x < b.right && (row[x] & kAlphaMask) == 0) ++x;
            if (x >= b.right) break;
            int32_t start = x;
            while (x + kSpan <= b.right && SpanOpaque(row + x)) x += kSpan;
            while (x < b.right && (row[x] & kAlphaMask) != 0) ++x;
            region.runs.push_back({start, y, x, y + 1});
        }
    }
    if (sub) {
        // Relative to the requested rectangle, which the window will cover,
        // even where it reaches past the frame.
        auto move = [&](Rect& r) {
            r = {r.left - sub->left, r.top - sub->top, r.right - sub->left, r.bottom - sub->top};
        };
        move(region.bound);
        for (Rect& r : region.runs) move(r);
    }
    return true;
}

Rect OpaqueBounds(const uint32_t* bits, int width, int height) {
    Rect r{INT32_MAX, INT32_MAX, -1, -1};
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = ImageRow(bits, width, height, y);
        int32_t first = 0;
        while (first < width && (row[first] & kAlphaMask) == 0) ++first;
        if (first == width) continue;
        int32_t last = width - 1;
        while ((row[last] & kAlphaMask) == 0) --last;
        r.left = std::min(r.left, first);
        r.right = std::max(r.right, last + 1);
        r.top = std::min(r.top, y);
        r.bottom = y + 1;
    }
    return r;
}

} // namespace ax
