/*
 * Accumulates edges into cells of cover and doubled area at 1/256 pixel precision, then sorts them
 * for the sweeps. AddLine clips an edge to the rows, and AddClippedX cuts it at the column bounds
 * and converts it to fixed point. LineFixed steps the edge row by row, and HLine steps it cell by
 * cell within a row. Both add to the current cell `cur_`, which SetCell flushes to `cells_`
 * whenever the position changes. SetStyles also flushes, so a cell never mixes styles. The sweeps
 * call PrepareSweep, which sorts the cells into `sorted_` by row and column and empties `cells_`.
 */
#include "render/rasterizer.h"

#include <cmath>

namespace axplayer {

void Rasterizer::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    cells_.clear();
    cur_ = kNoCell;
    left_ = 0;
    right_ = 1;
    limitHit_ = false;
}

void Rasterizer::SetStyles(uint32_t left, uint32_t right) {
    if (left == left_ && right == right_) return;
    // The pending cell was started under the old styles, so it is pushed first. Resetting `cur_`
    // then forces a new cell even at the same position.
    Flush();
    cur_ = kNoCell;
    left_ = left;
    right_ = right;
}

void Rasterizer::PrepareSweep() {
    Flush();
    // Resetting `cur_` keeps the already flushed cell from being pushed a second time by a later
    // Flush.
    cur_ = kNoCell;
    SortCells();
    // The cells now live in `sorted_`, so the accumulation buffer is free for the next path set.
    cells_.clear();
}

// A counting sort by style that keeps each style's cells in column order.
// Cells count positively for their right style and negatively for their
// left one.
void Rasterizer::SplitRowByStyle(int y) {
    const Cell* b = sorted_.data() + rowStart_[y];
    const Cell* e = sorted_.data() + rowStart_[y + 1];
    rowStyles_.clear();
    size_t count = 0;
    auto note = [&](uint32_t style) {
        if (!style) return;
        if (style >= styleEnd_.size()) {
            styleStart_.resize(size_t(style) + 1, 0);
            styleEnd_.resize(size_t(style) + 1, 0);
        }
        // A zero count marks a style not yet seen in this row. SweepStyles zeroes both entries
        // after walking each style, which keeps this test valid from row to row.
        if (!styleEnd_[style]) rowStyles_.push_back(style);
        ++styleEnd_[style];
        ++count;
    };
    for (const Cell* c = b; c < e; ++c) {
        note(c->left);
        note(c->right);
    }
    std::sort(rowStyles_.begin(), rowStyles_.end());
    // styleEnd_ holds counts: turn them into runs, styleEnd_ as the cursor.
    uint32_t at = 0;
    for (uint32_t s : rowStyles_) {
        uint32_t n = styleEnd_[s];
        // The counts become offsets. For example, counts {2: 2, 3: 1} give style 2 the run [0, 2)
        // and style 3 the run starting at 2. styleEnd_ then advances as cells are placed.
        styleStart_[s] = styleEnd_[s] = at;
        at += n;
    }
    styled_.resize(count);
    for (const Cell* c = b; c < e; ++c) {
        if (c->right) styled_[styleEnd_[c->right]++] = *c;
        // A cell with a left style is copied into that style's run with cover and area negated.
        // Cells are visited in column order, so every style's run stays sorted by x.
        if (c->left) styled_[styleEnd_[c->left]++] = {c->x, c->y, -c->cover, -c->area, 0, c->left};
    }
}

// Clips to the rows of the box exactly, and to its columns by clamping: a
// part left of the box becomes a vertical edge on x = 0 so that the rows
// still get its cover; a part right of the box changes no visible pixel, and
// is clamped likewise to keep the cells bounded.
void Rasterizer::AddLine(double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (width_ == 0 || height_ == 0) return;
    double h = height_;
    // Horizontal edges carry no cover, and edges wholly above or below the box change no row, so
    // both are dropped.
    if ((y0 <= 0 && y1 <= 0) || (y0 >= h && y1 >= h) || y0 == y1) return;
    if (y0 < 0 || y0 > h || y1 < 0 || y1 > h) {
        double dy = y1 - y0;
        double t0 = 0, t1 = 1;
        auto clipT = [&](double yEdge) { return (yEdge - y0) / dy; };
        if (dy > 0) {
            // The edge is cut to the part inside 0..h. For example, y from -10 to 10 with h = 5
            // gives t0 = 0.5 and t1 = 0.75. The clamps absorb rounding.
            if (y0 < 0) t0 = clipT(0);
            if (y1 > h) t1 = clipT(h);
        } else {
            if (y0 > h) t0 = clipT(h);
            if (y1 < 0) t1 = clipT(0);
        }
        double dx = x1 - x0;
        double nx0 = x0 + dx * t0, ny0 = y0 + dy * t0;
        double nx1 = x0 + dx * t1, ny1 = y0 + dy * t1;
        x0 = nx0;
        y0 = std::clamp(ny0, 0.0, h);
        x1 = nx1;
        y1 = std::clamp(ny1, 0.0, h);
    }
    AddClippedX(x0, y0, x1, y1);
}

void Rasterizer::AddClippedX(double x0, double y0, double x1, double y1) {
    double w = width_;
    double ts[4] = {0, 0, 0, 1};
    int n = 1;
    double dx = x1 - x0;
    if (dx != 0) {
        for (double edge : {0.0, w}) {
            double t = (edge - x0) / dx;
            // Crossings of x = 0 and x = w split the edge into up to three pieces. Each piece
            // keeps its own y range and has its x clamped into [0, w].
            if (t > 0 && t < 1) ts[n++] = t;
        }
        if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    }
    ts[n] = 1;
    double dy = y1 - y0;
    // For example, x from -4 to 4 with w = 10 splits at t = 0.5. The first half runs along x = 0,
    // so the rows it spans still receive its cover.
    auto fx = [&](double t) { return std::clamp(x0 + dx * t, 0.0, w); };
    // At t = 1 the exact end y is used, so the rounded end of this edge meets the start of the
    // next one.
    auto fy = [&](double t) { return t >= 1 ? y1 : y0 + dy * t; };
    for (int i = 0; i < n; ++i) {
        double ta = ts[i], tb = ts[i + 1];
        LineFixed(int(std::lround(fx(ta) * kScale)), int(std::lround(fy(ta) * kScale)),
                  int(std::lround(fx(tb) * kScale)), int(std::lround(fy(tb) * kScale)));
    }
}

void Rasterizer::HLine(int ey, int x1, int y1, int x2, int y2) {
    int ex1 = x1 >> kShift;
    int ex2 = x2 >> kShift;
    int fx1 = x1 & kMask;
    int fx2 = x2 & kMask;
    // Within a row, no y change means no cover. Only the current cell moves to the end point.
    if (y1 == y2) {
        SetCell(ex2, ey);
        return;
    }
    if (ex1 == ex2) {
        int delta = y2 - y1;
        cur_.cover += delta;
        // The cover times the sum of the two x fractions is twice the trapezoid area covered to
        // the cell's right edge. This is why a full pixel weighs 2 · 256 · 256.
        cur_.area += (fx1 + fx2) * delta;
        return;
    }
    // This is the y change needed to reach the first cell boundary: the right boundary when moving
    // right, the left one (distance fx1) when moving left.
    int64_t p = int64_t(kScale - fx1) * (y2 - y1);
    int first = kScale;
    int incr = 1;
    int dx = x2 - x1;
    if (dx < 0) {
        p = int64_t(fx1) * (y2 - y1);
        first = 0;
        incr = -1;
        dx = -dx;
    }
    int delta = int(p / dx);
    int mod = int(p % dx);
    // C++ division truncates toward zero. This adjustment turns it into floor division, so `mod`
    // stays in 0..dx-1.
    if (mod < 0) {
        --delta;
        mod += dx;
    }
    cur_.area += (fx1 + first) * delta;
    cur_.cover += delta;
    ex1 += incr;
    SetCell(ex1, ey);
    y1 += delta;
    if (ex1 != ex2) {
        // `y1` has already been advanced by `delta`, so this is again the full y change times 256.
        // `lift` is the y change per whole cell, and `rem` carries the remainder in Bresenham
        // fashion.
        p = int64_t(kScale) * (y2 - y1 + delta);
        int lift = int(p / dx);
        int rem = int(p % dx);
        if (rem < 0) {
            --lift;
            rem += dx;
        }
        mod -= dx;
        while (ex1 != ex2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dx;
                ++delta;
            }
            cur_.area += kScale * delta;
            cur_.cover += delta;
            y1 += delta;
            ex1 += incr;
            SetCell(ex1, ey);
        }
    }
    delta = y2 - y1;
    cur_.cover += delta;
    // The last cell is entered from the boundary opposite to `first` and extends to fx2.
    cur_.area += (fx2 + kScale - first) * delta;
}

void Rasterizer::LineFixed(int x1, int y1, int x2, int y2) {
    // One segment adds at most 2 * 256 * 256 to a cell's area; a cell that
    // very many segments keep touching is split in two before int overflows
    // (the sweep adds cells of the same place together).
    if (cur_.area > (1 << 29) || cur_.area < -(1 << 29) || cur_.cover > (1 << 22) || cur_.cover < -(1 << 22)) {
        Flush();
        // The cell keeps its position, so SetCell will not flush it again. The sweep adds the two
        // cells at that place together.
        cur_.cover = cur_.area = 0;
    }
    int dx = x2 - x1;
    int dy = y2 - y1;
    int ex1 = x1 >> kShift;
    int ey1 = y1 >> kShift;
    int ey2 = y2 >> kShift;
    int fy1 = y1 & kMask;
    int fy2 = y2 & kMask;
    SetCell(ex1, ey1);
    if (ey1 == ey2) {
        HLine(ey1, x1, fy1, x2, fy2);
        return;
    }
    int incr = 1;
    if (dx == 0) {
        // This is twice the x fraction inside the cell. For a vertical edge every row uses the
        // same area factor. For example, x = 3.5 px gives x1 = 896, ex1 = 3 and twoFx = 256.
        int twoFx = (x1 - (ex1 << kShift)) << 1;
        int first = kScale;
        if (dy < 0) {
            first = 0;
            incr = -1;
        }
        int delta = first - fy1;
        cur_.cover += delta;
        cur_.area += twoFx * delta;
        ey1 += incr;
        SetCell(ex1, ey1);
        // This is +256 going down and -256 going up. Every whole row crossed gets exactly this
        // cover, assigned directly because SetCell has just zeroed the cell.
        delta = first + first - kScale;
        int area = twoFx * delta;
        while (ey1 != ey2) {
            cur_.cover = delta;
            cur_.area = area;
            ey1 += incr;
            SetCell(ex1, ey1);
        }
        delta = fy2 - kScale + first;
        cur_.cover += delta;
        cur_.area += twoFx * delta;
        return;
    }
    // This is the x change needed to reach the row boundary. Each row's slice is then passed to
    // HLine, running from one row edge (kScale - first) to the other (first).
    int64_t p = int64_t(kScale - fy1) * dx;
    int first = kScale;
    if (dy < 0) {
        p = int64_t(fy1) * dx;
        first = 0;
        incr = -1;
        dy = -dy;
    }
    int delta = int(p / dy);
    int mod = int(p % dy);
    if (mod < 0) {
        --delta;
        mod += dy;
    }
    int xFrom = x1 + delta;
    HLine(ey1, x1, fy1, xFrom, first);
    ey1 += incr;
    SetCell(xFrom >> kShift, ey1);
    if (ey1 != ey2) {
        p = int64_t(kScale) * dx;
        int lift = int(p / dy);
        int rem = int(p % dy);
        if (rem < 0) {
            --lift;
            rem += dy;
        }
        mod -= dy;
        while (ey1 != ey2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dy;
                ++delta;
            }
            int xTo = xFrom + delta;
            HLine(ey1, xFrom, kScale - first, xTo, first);
            xFrom = xTo;
            ey1 += incr;
            SetCell(xFrom >> kShift, ey1);
        }
    }
    HLine(ey1, xFrom, kScale - first, x2, fy2);
}

// Counting sort by row, then each row by column.
void Rasterizer::SortCells() {
    // The counting sort runs two places ahead. Counts go to y + 2, the prefix sums leave row y's
    // start in y + 1, and placing each cell advances that slot to row y's end. Cells outside
    // 0..height-1 are dropped.
    rowStart_.assign(size_t(height_) + 2, 0);
    size_t kept = 0;
    for (const Cell& c : cells_) {
        if (c.y >= 0 && c.y < height_) {
            ++rowStart_[c.y + 2];
            ++kept;
        }
    }
    for (int y = 2; y < height_ + 2; ++y) rowStart_[y] += rowStart_[y - 1];
    sorted_.resize(kept);
    for (const Cell& c : cells_) {
        if (c.y >= 0 && c.y < height_) sorted_[rowStart_[c.y + 1]++] = c;
    }
    // rowStart_[y] is now the start of row y and rowStart_[y + 1] its end.
    auto before = [](const Cell& l, const Cell& r) { return l.x < r.x; };
    for (int y = 0; y < height_; ++y) {
        Cell* b = sorted_.data() + rowStart_[y];
        Cell* e = sorted_.data() + rowStart_[y + 1];
        // Short rows use an insertion sort. The order among cells with equal x does not matter,
        // because WalkRow sums them.
        if (e - b < 12) {
            for (Cell* i = b + 1; i < e; ++i) {
                Cell v = *i;
                Cell* j = i;
                while (j > b && before(v, *(j - 1))) {
                    *j = *(j - 1);
                    --j;
                }
                *j = v;
            }
        } else {
            std::sort(b, e, before);
        }
    }
}

} // namespace axplayer
