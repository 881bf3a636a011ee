#pragma once
// An anti-aliasing scanline rasterizer in the manner of AGG: edges are cut
// into integer cells that carry the covered height (cover) and the covered
// area at 1/256 pixel precision; a sweep along each row turns the running
// sum into coverage. Fill rule and the coverage curve live in one place
// (Coverage below).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace axplayer {

enum class FillRule { NonZero, EvenOdd };

class Rasterizer {
public:
    static constexpr int kShift = 8;
    static constexpr int kScale = 1 << kShift;
    static constexpr int kMask = kScale - 1;
    // Cells beyond this many are dropped and LimitHit() reports it.
    static constexpr size_t kMaxCells = size_t(1) << 22;

    // Starts a new path set clipped to [0,width) x [0,height) pixels.
    void Reset(int width, int height);
    // One straight edge in pixel coordinates; direction matters (winding).
    void AddLine(double x0, double y0, double x1, double y1);
    bool Empty() const { return cells_.empty() && !(cur_.cover | cur_.area); }
    bool LimitHit() const { return limitHit_; }

    // Calls sink.Cells(y, x, len, covers) for runs of varying coverage and
    // sink.Solid(y, x, len, cover) for runs of equal coverage, left to right,
    // top to bottom. Coverage is 0..255.
    template <class Sink> void Sweep(FillRule rule, bool antiAlias, Sink& sink);

private:
    struct Cell {
        int x, y, cover, area;
    };
    void LineFixed(int x1, int y1, int x2, int y2);
    void HLine(int ey, int x1, int y1, int x2, int y2);
    void SetCell(int x, int y) {
        if (cur_.x != x || cur_.y != y) {
            Flush();
            cur_ = {x, y, 0, 0};
        }
    }
    void Flush() {
        if (cur_.cover | cur_.area) {
            if (cells_.size() < kMaxCells)
                cells_.push_back(cur_);
            else
                limitHit_ = true;
        }
    }
    void AddClippedX(double x0, double y0, double x1, double y1);
    void SortCells();
    int Coverage(int64_t area, FillRule rule, bool antiAlias) const {
        int64_t a = area >> (kShift * 2 + 1 - 8);
        if (a < 0) a = -a;
        int c = a > 0x7fffffff ? 0x7fffffff : int(a);
        if (rule == FillRule::EvenOdd) {
            c &= 511;
            if (c > 256) c = 512 - c;
        }
        if (c > 255) c = 255;
        if (!antiAlias) c = c >= 128 ? 255 : 0;
        return c;
    }

    int width_ = 0, height_ = 0;
    Cell cur_{0x7fffffff, 0x7fffffff, 0, 0};
    std::vector<Cell> cells_;
    std::vector<Cell> sorted_;
    std::vector<uint32_t> rowStart_;
    std::vector<uint8_t> covers_;
    bool limitHit_ = false;
};

template <class Sink> void Rasterizer::Sweep(FillRule rule, bool antiAlias, Sink& sink) {
    Flush();
    cur_ = {0x7fffffff, 0x7fffffff, 0, 0};
    if (cells_.empty()) return;
    SortCells();
    covers_.resize(size_t(width_) + 1);
    for (int y = 0; y < height_; ++y) {
        const Cell* c = sorted_.data() + rowStart_[y];
        const Cell* end = sorted_.data() + rowStart_[y + 1];
        int64_t cover = 0; // rows may hold very many edges: no overflow
        // Pending run of per-pixel covers [runX, runX + runLen).
        int runX = 0, runLen = 0;
        auto flushRun = [&] {
            if (runLen) sink.Cells(y, runX, runLen, covers_.data());
            runLen = 0;
        };
        while (c < end) {
            int x = c->x;
            int64_t area = c->area;
            cover += c->cover;
            ++c;
            while (c < end && c->x == x) {
                area += c->area;
                cover += c->cover;
                ++c;
            }
            if (area) {
                int a = Coverage((cover << (kShift + 1)) - area, rule, antiAlias);
                if (a && x < width_) {
                    if (runLen && runX + runLen != x) flushRun();
                    if (!runLen) runX = x;
                    covers_[runLen++] = uint8_t(a);
                }
                ++x;
            }
            if (c < end && c->x > x) {
                int a = Coverage(cover << (kShift + 1), rule, antiAlias);
                int len = std::min(c->x, width_) - x;
                if (a && len > 0 && x < width_) {
                    flushRun();
                    sink.Solid(y, x, len, uint8_t(a));
                }
            }
        }
        flushRun();
    }
    cells_.clear();
}

} // namespace axplayer
