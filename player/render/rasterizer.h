#pragma once
// An anti-aliasing scanline rasterizer in the manner of AGG: edges are cut
// into integer cells that carry the covered height (cover) and the covered
// area at 1/256 pixel precision; a sweep along each row turns the running
// sum into coverage. Each edge may carry a fill style on either side (the
// model of SWF shapes): its cells count positively for the style on its
// right and negatively for the one on its left, so one sweep yields every
// style's coverage and abutting fills sum to exactly full coverage. Fill
// rule and the coverage curve live in one place (Weight below).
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
    // The weight of a fully covered pixel: twice the cell area in subpixels.
    static constexpr int kFullWeight = 1 << (kShift * 2 + 1);
    // Cells beyond this many are dropped and LimitHit() reports it.
    static constexpr size_t kMaxCells = size_t(1) << 22;

    // Starts a new path set clipped to [0,width) x [0,height) pixels.
    void Reset(int width, int height);
    // Styles of the edges added from now on (0: none). Without a call, edges
    // fill style 1 on their right, which is all a single-style sweep needs.
    void SetStyles(uint32_t left, uint32_t right);
    // One straight edge in pixel coordinates; direction matters (winding).
    void AddLine(double x0, double y0, double x1, double y1);
    bool Empty() const { return cells_.empty() && !(cur_.cover | cur_.area); }
    bool LimitHit() const { return limitHit_; }

    // Calls sink.Cells(y, x, len, covers) for runs of varying coverage and
    // sink.Solid(y, x, len, cover) for runs of equal coverage, left to right,
    // top to bottom. Coverage is 0..255. Styles are ignored.
    template <class Sink> void Sweep(FillRule rule, bool antiAlias, Sink& sink);

    // Per style: for each row that has cells, sink.BeginRow(y), then
    // sink.Run(style, x, len, weight) for every span of constant weight
    // (0..kFullWeight), styles in increasing order, then sink.EndRow(y).
    template <class Sink> void SweepStyles(FillRule rule, bool antiAlias, Sink& sink);

    static int Weight(int64_t area, FillRule rule, bool antiAlias) {
        if (area < 0) area = -area;
        if (rule == FillRule::EvenOdd) {
            area &= 2 * int64_t(kFullWeight) - 1;
            if (area > kFullWeight) area = 2 * int64_t(kFullWeight) - area;
        } else if (area > kFullWeight) {
            area = kFullWeight;
        }
        if (!antiAlias) return area >= kFullWeight / 2 ? kFullWeight : 0;
        return int(area);
    }

private:
    struct Cell {
        int x, y, cover, area;
        uint32_t left, right; // styles; a cell counts negatively for `left`
    };
    void LineFixed(int x1, int y1, int x2, int y2);
    void HLine(int ey, int x1, int y1, int x2, int y2);
    void SetCell(int x, int y) {
        if (cur_.x != x || cur_.y != y) {
            Flush();
            cur_ = {x, y, 0, 0, left_, right_};
        }
    }
    void Push(const Cell& c) {
        if (cells_.size() < kMaxCells)
            cells_.push_back(c);
        else
            limitHit_ = true;
    }
    void Flush() {
        if (cur_.cover | cur_.area) Push(cur_);
    }
    void AddClippedX(double x0, double y0, double x1, double y1);
    // Sorts the cells into rows, each row by column.
    void SortCells();
    void PrepareSweep();
    // Splits row y's cells into one run per style (in sorted_ order, so by
    // column), into styled_: rowStyles_ lists the styles, ascending, and
    // style s runs over [styleStart_[s], styleEnd_[s]).
    void SplitRowByStyle(int y);
    // Walks one row's cells of one style, sorted by x, reporting each span
    // of constant weight as emit(x, len, weight).
    template <class Emit>
    void WalkRow(const Cell* c, const Cell* end, FillRule rule, bool antiAlias, Emit&& emit) const;

    static constexpr Cell kNoCell{0x7fffffff, 0x7fffffff, 0, 0, 0, 0};
    int width_ = 0, height_ = 0;
    uint32_t left_ = 0, right_ = 1;
    Cell cur_ = kNoCell;
    std::vector<Cell> cells_;
    std::vector<Cell> sorted_;
    std::vector<uint32_t> rowStart_;
    std::vector<uint8_t> covers_;
    std::vector<Cell> styled_;
    std::vector<uint32_t> rowStyles_;
    std::vector<uint32_t> styleStart_, styleEnd_; // by style; both 0 when absent from the row
    bool limitHit_ = false;
};

template <class Emit>
void Rasterizer::WalkRow(const Cell* c, const Cell* end, FillRule rule, bool antiAlias, Emit&& emit) const {
    int64_t cover = 0; // rows may hold very many edges: no overflow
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
            int w = Weight((cover << (kShift + 1)) - area, rule, antiAlias);
            if (w && x < width_) emit(x, 1, w);
            ++x;
        }
        if (c < end && c->x > x && x < width_) {
            int w = Weight(cover << (kShift + 1), rule, antiAlias);
            int len = std::min(c->x, width_) - x;
            if (w && len > 0) emit(x, len, w);
        }
    }
}

template <class Sink> void Rasterizer::Sweep(FillRule rule, bool antiAlias, Sink& sink) {
    PrepareSweep();
    if (sorted_.empty()) return;
    covers_.resize(size_t(width_) + 1);
    for (int y = 0; y < height_; ++y) {
        // Pending run of single-pixel covers [runX, runX + runLen).
        int runX = 0, runLen = 0;
        auto flushRun = [&] {
            if (runLen) sink.Cells(y, runX, runLen, covers_.data());
            runLen = 0;
        };
        WalkRow(sorted_.data() + rowStart_[y], sorted_.data() + rowStart_[y + 1], rule, antiAlias,
                [&](int x, int len, int w) {
                    uint8_t cover = uint8_t(std::min(255, w >> (kShift + 1)));
                    if (!cover) return;
                    if (len > 1) {
                        flushRun();
                        sink.Solid(y, x, len, cover);
                        return;
                    }
                    if (runLen && runX + runLen != x) flushRun();
                    if (!runLen) runX = x;
                    covers_[runLen++] = cover;
                });
        flushRun();
    }
}

template <class Sink> void Rasterizer::SweepStyles(FillRule rule, bool antiAlias, Sink& sink) {
    PrepareSweep();
    if (sorted_.empty()) return;
    for (int y = 0; y < height_; ++y) {
        if (rowStart_[y] == rowStart_[y + 1]) continue;
        SplitRowByStyle(y);
        sink.BeginRow(y);
        for (uint32_t style : rowStyles_) {
            const Cell* c = styled_.data() + styleStart_[style];
            const Cell* end = styled_.data() + styleEnd_[style];
            styleStart_[style] = styleEnd_[style] = 0;
            WalkRow(c, end, rule, antiAlias, [&](int x, int len, int w) { sink.Run(style, x, len, w); });
        }
        sink.EndRow(y);
    }
}

} // namespace axplayer
