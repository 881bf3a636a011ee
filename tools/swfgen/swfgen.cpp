/*
 * Builds SWF bytes from in-memory descriptions: Shape collects fill and line styles plus edge
 * records in twips, Actions collects AVM1 actions with symbolic branch labels, Button collects
 * records and conditional actions, and Timeline and Movie turn these into encoded tags. Every
 * bit-level field goes through BitWriter, which packs bits most significant first and pads to a
 * byte boundary before any byte-sized write. Each Movie Define call appends its tag at once and
 * returns the next character id from nextId_. Movie::Bytes then wraps the tag stream in the file
 * header, optionally zlib-compressed.
 */
#include "swfgen/swfgen.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

#include "swfgen/avm1_assembler.h"
#include "swfgen/encoding.h"

namespace axplayer::swfgen {

// 20 twips per pixel, rounded to nearest: 1.26 px gives 25.2, so 25 twips.
int32_t Twips(double px) { return static_cast<int32_t>(std::lround(px * 20)); }

// The alpha byte is written only for RGBA records; RGB records stop after blue.
void WriteRgb(BitWriter& w, Color c, bool alpha) {
    w.U8(c.r);
    w.U8(c.g);
    w.U8(c.b);
    if (alpha) w.U8(c.a);
}

// A RECT is a 5-bit width followed by four signed fields of that one width, at least 1 bit so an
// all-zero rect still encodes. A 550 px width is 11000 twips, which needs 14 magnitude bits plus a
// sign, so 15 bits each; 5 + 60 = 65 bits, padded to 9 bytes.
void WriteRect(BitWriter& w, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    int n = std::max({SignedBits(xMin), SignedBits(xMax), SignedBits(yMin), SignedBits(yMax), 1});
    w.UB(5, n);
    w.SB(n, xMin);
    w.SB(n, xMax);
    w.SB(n, yMin);
    w.SB(n, yMax);
    w.Align();
}

// A MATRIX holds an optional scale pair and an optional rotate/skew pair, both 16.16 fixed, then
// an always-present translation in twips. The identity matrix writes only the two flags and a zero
// translation width: 7 zero bits, padded to a single 0x00 byte.
void WriteMatrix(BitWriter& w, const Matrix& m) {
    auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 65536)); };
    // Scale is omitted only when both terms are exactly 1, since a reader takes the missing pair
    // as 1.
    bool scale = m.a != 1 || m.d != 1;
    w.UB(1, scale);
    if (scale) {
        int n = std::max(SignedBits(fixed(m.a)), SignedBits(fixed(m.d)));
        w.UB(5, n);
        w.SB(n, fixed(m.a));
        w.SB(n, fixed(m.d));
    }
    bool rotate = m.b != 0 || m.c != 0;
    w.UB(1, rotate);
    if (rotate) {
        int n = std::max(SignedBits(fixed(m.b)), SignedBits(fixed(m.c)));
        w.UB(5, n);
        w.SB(n, fixed(m.b));
        w.SB(n, fixed(m.c));
    }
    int32_t tx = Twips(m.tx), ty = Twips(m.ty);
    // A zero-bit width when both translations are zero; SB then writes no bits.
    int n = (tx || ty) ? std::max(SignedBits(tx), SignedBits(ty)) : 0;
    w.UB(5, n);
    w.SB(n, tx);
    w.SB(n, ty);
    w.Align();
}

namespace {

// Multipliers are 8.8 fixed (1.0 becomes 256) and additive terms are raw; each group is written
// only when some term differs from identity. rm = 0.5 becomes 128, which needs 9 signed bits, so
// every written term takes 9 bits; n starts at 1 so the 4-bit field is valid even with no terms.
void WriteColorTransform(BitWriter& w, const ColorTransform& c, bool alpha) {
    auto mult = [](double v) { return static_cast<int32_t>(std::lround(v * 256)); };
    int32_t m[4] = {mult(c.rm), mult(c.gm), mult(c.bm), mult(c.am)};
    int32_t a[4] = {c.ra, c.ga, c.ba, c.aa};
    // Without alpha only the red, green and blue terms are checked and written.
    int count = alpha ? 4 : 3;
    bool hasMult = false, hasAdd = false;
    int n = 1;
    for (int i = 0; i < count; ++i) {
        if (m[i] != 256) hasMult = true;
        if (a[i] != 0) hasAdd = true;
    }
    for (int i = 0; i < count; ++i) {
        if (hasMult) n = std::max(n, SignedBits(m[i]));
        if (hasAdd) n = std::max(n, SignedBits(a[i]));
    }
    w.UB(1, hasAdd);
    w.UB(1, hasMult);
    w.UB(4, n);
    if (hasMult)
        for (int i = 0; i < count; ++i) w.SB(n, m[i]);
    if (hasAdd)
        for (int i = 0; i < count; ++i) w.SB(n, a[i]);
    w.Align();
}

// The caps, join and flags of a DefineShape4 line style, with its miter limit.
void WriteLineFlags(BitWriter& w, const Shape::LineOptions& o, bool hasFill) {
    w.UB(2, uint32_t(o.startCap));
    w.UB(2, uint32_t(o.join));
    w.UB(1, hasFill);
    w.UB(1, o.noScale); // horizontally
    w.UB(1, o.noScale); // vertically
    w.UB(1, o.pixelHinting);
    // Five reserved bits complete the 16-bit flag word together with the noClose bit and the end
    // cap.
    w.UB(5, 0);
    w.UB(1, o.noClose);
    w.UB(2, uint32_t(o.endCap));
    // The miter limit is 8.8 fixed and present only for a miter join.
    if (o.join == Shape::Join::Miter) w.U16(uint16_t(std::lround(o.miterLimit * 256)));
}

} // namespace

// Two's-complement width: the magnitude bits of v, or of ~v when negative, plus the sign bit. 0
// and -1 need 1 bit, 127 and -128 need 8.
int SignedBits(int32_t v) {
    uint32_t u = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return UnsignedBits(u) + 1;
}

// Position of the highest set bit; 0 needs 0 bits.
int UnsignedBits(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Degrees become radians; the translation stays in pixels, as WriteMatrix converts it to twips.
Matrix Matrix::Rotate(double degrees, double x, double y) {
    double r = degrees * std::numbers::pi / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y};
}

// The product applies `m` first and then this matrix, mapping a point p to this(m(p)) with x' = a
// x + c y + tx and y' = b x + d y + ty.
Matrix Matrix::operator*(const Matrix& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

// ---- BitWriter

void BitWriter::UB(int bits, uint32_t v) {
    // The low `bits` bits of v go out most significant first, and higher bits are dropped; a byte
    // reaches data_ each time eight have gathered, and a partial byte stays in acc_ until Align or
    // later bits complete it.
    for (int i = bits - 1; i >= 0; --i) {
        acc_ = acc_ << 1 | ((v >> i) & 1u);
        if (++count_ == 8) {
            data_.push_back(uint8_t(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
}
// The two's-complement value is truncated to `bits`, so callers size the field with SignedBits
// first.
void BitWriter::SB(int bits, int32_t v) { UB(bits, static_cast<uint32_t>(v)); }
void BitWriter::Align() {
    // Pads the pending partial byte with zero bits; a no-op on a byte boundary.
    if (count_) UB(8 - count_, 0);
}
void BitWriter::U8(uint8_t v) {
    Align();
    data_.push_back(v);
}
// Little-endian, low byte first; U32 likewise writes its low half first.
void BitWriter::U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
}
void BitWriter::U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
}
void BitWriter::Bytes(const std::vector<uint8_t>& b) {
    Align();
    data_.insert(data_.end(), b.begin(), b.end());
}
void BitWriter::CString(const std::string& s) {
    Align();
    data_.insert(data_.end(), s.begin(), s.end());
    // NUL-terminated, as SWF strings are.
    data_.push_back(0);
}

// ---- Shape

int Shape::SolidFill(Color c) {
    // Style indices are 1-based, since index 0 in a style-change record means no style.
    fills_.push_back({0x00, 0, c, {}, {}});
    return int(fills_.size());
}
int Shape::LinearGradient(std::vector<GradientStop> stops, Matrix m) {
    fills_.push_back({0x10, 0, {}, m, std::move(stops)});
    return int(fills_.size());
}
int Shape::RadialGradient(std::vector<GradientStop> stops, Matrix m) {
    fills_.push_back({0x12, 0, {}, m, std::move(stops)});
    return int(fills_.size());
}
// A gradient is defined on a 32768-twip square centred on the origin, so the scale maps it onto w
// by h pixels: w = 100 gives 2000 / 32768, about 0.061. The translation, in pixels, centres it on
// the box.
Matrix Shape::GradientBox(double x, double y, double w, double h, double degrees) {
    double r = degrees * std::numbers::pi / 180;
    double sx = w * 20 / 32768, sy = h * 20 / 32768;
    return {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), x + w / 2, y + h / 2};
}
int Shape::BitmapFill(uint16_t bitmapId, Matrix m, bool repeat, bool smooth) {
    Fill f;
    // Bitmap fill types are 0x40 repeating and 0x41 clipped; adding 0x02 gives the non-smoothed
    // variants 0x42 and 0x43.
    f.type = uint8_t((repeat ? 0x40 : 0x41) | (smooth ? 0 : 0x02));
    f.bitmapId = bitmapId;
    // A bitmap fill matrix maps bitmap pixels to twips, so the linear part is scaled by 20; the
    // translation stays in pixels because WriteMatrix converts it.
    f.matrix = {m.a * 20, m.b * 20, m.c * 20, m.d * 20, m.tx, m.ty};
    fills_.push_back(f);
    return int(fills_.size());
}
int Shape::LineStyle(double widthPx, Color c) { return LineStyle(widthPx, c, LineOptions{}); }
int Shape::LineStyle(double widthPx, Color c, const LineOptions& options) {
    // The width in twips is clamped to the 16-bit field.
    lines_.push_back({uint16_t(std::clamp(Twips(widthPx), 0, 65535)), c});
    lineOptions_.push_back(options);
    return int(lines_.size());
}
int Shape::Gradient(bool radial, std::vector<GradientStop> stops, Matrix m, Spread spread, bool linearRgb,
                    std::optional<double> focal) {
    // A focal point forces type 0x13 regardless of `radial`; the header holds the spread mode in
    // bits 6-7 and linear-RGB interpolation in bit 4, and its low 4 bits receive the stop count
    // when encoded.
    Fill f{uint8_t(focal ? 0x13 : radial ? 0x12 : 0x10), 0, {}, m, std::move(stops)};
    f.gradientHead = uint8_t(uint8_t(spread) << 6 | (linearRgb ? 1 : 0) << 4);
    f.focal = focal.value_or(0);
    fills_.push_back(f);
    return int(fills_.size());
}

// Consecutive style changes and a move merge into the last Style record; a new one begins only
// after an edge has been recorded.
Shape::Record& Shape::PendingStyle() {
    if (records_.empty() || records_.back().kind != Record::Style) {
        Record r;
        r.kind = Record::Style;
        records_.push_back(r);
    }
    return records_.back();
}
Shape& Shape::Fill0(int s) {
    PendingStyle().fill0 = s;
    return *this;
}
Shape& Shape::Fill1(int s) {
    PendingStyle().fill1 = s;
    return *this;
}
Shape& Shape::Line(int s) {
    PendingStyle().line = s;
    return *this;
}
// Bounds are kept in twips; the first point seeds all four extremes.
void Shape::Extend(int32_t x, int32_t y) {
    if (!haveBounds_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        haveBounds_ = true;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}
Shape& Shape::MoveTo(double x, double y) {
    Record& r = PendingStyle();
    r.move = true;
    r.x = penX_ = Twips(x);
    r.y = penY_ = Twips(y);
    return *this;
}
Shape& Shape::LineTo(double x, double y) {
    int32_t tx = Twips(x), ty = Twips(y);
    // MoveTo does not extend the bounds, so the start point counts only once an edge leaves it.
    Extend(penX_, penY_);
    // Edge deltas have at most 17 bits: split long edges.
    int32_t dx = tx - penX_, dy = ty - penY_;
    // Parts of at most 60000 twips keep each delta within 17 signed bits. dx = 150000 gives 1 + 2
    // = 3 parts of 50000; each point is computed from the start with a 64-bit product, so rounding
    // does not accumulate and the last part ends exactly at the target.
    int parts = 1 + int(std::max(std::abs(dx), std::abs(dy)) / 60000);
    int32_t sx = penX_, sy = penY_;
    for (int i = 1; i <= parts; ++i) {
        int32_t nx = sx + int32_t(int64_t(dx) * i / parts), ny = sy + int32_t(int64_t(dy) * i / parts);
        Record r;
        r.kind = Record::Straight;
        r.x = nx - penX_;
        r.y = ny - penY_;
        records_.push_back(r);
        penX_ = nx;
        penY_ = ny;
    }
    Extend(penX_, penY_);
    return *this;
}
Shape& Shape::CurveTo(double cx, double cy, double x, double y) {
    int32_t tcx = Twips(cx), tcy = Twips(cy), tx = Twips(x), ty = Twips(y);
    Extend(penX_, penY_);
    Record r;
    r.kind = Record::Curve;
    // Curve records store the control point relative to the pen and the anchor relative to the
    // control point.
    r.cx = tcx - penX_;
    r.cy = tcy - penY_;
    r.x = tx - tcx;
    r.y = ty - tcy;
    records_.push_back(r);
    penX_ = tx;
    penY_ = ty;
    // Bounds include the control point, which contains the curve though possibly with slack.
    Extend(tcx, tcy);
    Extend(tx, ty);
    return *this;
}

Shape& Shape::Rect(double x, double y, double w, double h, int fill, int line) {
    // Fill0(0) explicitly clears any earlier fill 0 so the outline is filled only through fill 1.
    Fill0(0).Fill1(fill).Line(line).MoveTo(x, y);
    return LineTo(x + w, y).LineTo(x + w, y + h).LineTo(x, y + h).LineTo(x, y);
}

Shape& Shape::Ellipse(double cx, double cy, double rx, double ry, int fill, int line) {
    Fill0(0).Fill1(fill).Line(line).MoveTo(cx + rx, cy);
    // Eight 45-degree quadratic segments; the control point lies on the middle angle at r /
    // cos(22.5°), about 1.082 r, which is where the tangents at both anchors meet.
    const double k = 1 / std::cos(std::numbers::pi / 8);
    for (int i = 1; i <= 8; ++i) {
        double a1 = (i - 0.5) * std::numbers::pi / 4, a2 = i * std::numbers::pi / 4;
        CurveTo(cx + rx * k * std::cos(a1), cy + ry * k * std::sin(a1), cx + rx * std::cos(a2), cy + ry * std::sin(a2));
    }
    return *this;
}

Shape& Shape::Polygon(const std::vector<std::pair<double, double>>& pts, int fill, int line) {
    if (pts.empty()) return *this;
    Fill0(0).Fill1(fill).Line(line).MoveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) LineTo(pts[i].first, pts[i].second);
    // The edge back to the first point closes the outline.
    return LineTo(pts[0].first, pts[0].second);
}

std::vector<int32_t> Shape::Bounds() const {
    int32_t pad = 0;
    // Bounds grow by half the widest stroke so lines fit inside: a 40-twip line pads by 20. The
    // order xMin, xMax, yMin, yMax matches WriteRect.
    for (auto& l : lines_) pad = std::max<int32_t>(pad, l.first / 2);
    if (!haveBounds_) return {0, 0, 0, 0};
    return {minX_ - pad, maxX_ + pad, minY_ - pad, maxY_ + pad};
}

std::vector<uint8_t> Shape::EncodeRecords(int version) const {
    BitWriter w;
    EncodeStyles(w, version);
    // Styles followed by records with style bits, the layout DefineShape expects.
    EncodeShapeRecords(w, true);
    return w.Data();
}

// Edges with zero style bits, so style changes in them are reduced to moves; used for a morph's
// end shape.
std::vector<uint8_t> Shape::EncodeEdges() const {
    BitWriter w;
    EncodeShapeRecords(w, false);
    return w.Data();
}

void Shape::EncodeStyles(BitWriter& w, int version) const {
    // Colours are RGBA from DefineShape3 on.
    bool rgba = version >= 3;
    auto count = [&](size_t n) {
        // 255 or more styles use the 0xFF escape with a 16-bit count, available from DefineShape2;
        // version 1 writes a single byte.
        if (n >= 255 && version >= 2) {
            w.U8(0xff);
            w.U16(uint16_t(n));
        } else {
            w.U8(uint8_t(n));
        }
    };
    count(fills_.size());
    for (const Fill& f : fills_) {
        w.U8(f.type);
        if (f.type == 0) {
            WriteRgb(w, f.color, rgba);
            continue;
        }
        if (f.type >= 0x40) {
            w.U16(f.bitmapId);
            WriteMatrix(w, f.matrix);
            continue;
        }
        WriteMatrix(w, f.matrix);
        // The low 4 bits of the gradient header hold the stop count, so at most 15 stops are
        // written.
        w.U8(uint8_t(f.gradientHead | std::min<size_t>(f.stops.size(), 15)));
        for (size_t i = 0; i < f.stops.size() && i < 15; ++i) {
            w.U8(f.stops[i].ratio);
            WriteRgb(w, f.stops[i].color, rgba);
        }
        // The focal point is signed 8.8 fixed.
        if (f.type == 0x13) w.U16(uint16_t(int16_t(std::lround(f.focal * 256))));
    }
    count(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto& [width, color] = lines_[i];
        const LineOptions& o = lineOptions_[i];
        w.U16(width);
        // DefineShape4 line styles add the flag word and then either a fill style or an RGBA
        // colour.
        if (version >= 4) {
            WriteLineFlags(w, o, o.fill != 0);
            if (o.fill) {
                // The fill style written again, inline, as the line's own.
                Shape one;
                // o.fill is a 1-based fill index; at() throws std::out_of_range when it is past
                // the fills.
                one.fills_.push_back(fills_.at(size_t(o.fill - 1)));
                BitWriter f;
                one.EncodeStyles(f, version);
                auto& bytes = f.Data();
                // With one fill and no lines both counts take a single byte, so dropping the first
                // and last bytes leaves just the fill style.
                w.Bytes(std::vector<uint8_t>(bytes.begin() + 1, bytes.end() - 1)); // without the counts
            } else {
                WriteRgb(w, color, true);
            }
        } else {
            WriteRgb(w, color, rgba);
        }
    }
}

void Shape::EncodeShapeRecords(BitWriter& w, bool withStyles) const {
    // Index fields are as wide as the style count needs: 3 fills give 2 bits, no styles give 0
    // bits.
    int fillBits = withStyles ? UnsignedBits(uint32_t(fills_.size())) : 0;
    int lineBits = withStyles ? UnsignedBits(uint32_t(lines_.size())) : 0;
    w.UB(4, fillBits);
    w.UB(4, lineBits);
    for (const Record& r : records_) {
        if (r.kind == Record::Style) {
            // A style is written only when set and styles are being encoded, so in the edges-only
            // form just moves remain.
            bool f0 = withStyles && r.fill0, f1 = withStyles && r.fill1, ln = withStyles && r.line;
            // A record with no flags set would read as the end of the shape, so it is skipped.
            if (!(r.move || f0 || f1 || ln)) continue;
            w.UB(1, 0);
            // The bits follow: non-edge, new styles, line, fill 1, fill 0, move.
            w.UB(1, 0); // new styles
            w.UB(1, ln);
            w.UB(1, f1);
            w.UB(1, f0);
            w.UB(1, r.move);
            if (r.move) {
                // Move coordinates are absolute twips with their own width.
                int n = std::max(SignedBits(r.x), SignedBits(r.y));
                w.UB(5, n);
                w.SB(n, r.x);
                w.SB(n, r.y);
            }
            if (f0) w.UB(fillBits, *r.fill0);
            if (f1) w.UB(fillBits, *r.fill1);
            if (ln) w.UB(lineBits, *r.line);
        } else if (r.kind == Record::Straight) {
            // The 4-bit field holds n - 2, so widths span 2 to 17 bits. dx = 100, dy = 0 needs 8
            // bits, giving field 6, general flag 0, vertical flag 0 and a single 8-bit delta.
            int n = std::max({SignedBits(r.x), SignedBits(r.y), 2});
            w.UB(1, 1);
            w.UB(1, 1);
            w.UB(4, n - 2);
            if (r.x != 0 && r.y != 0) {
                w.UB(1, 1);
                w.SB(n, r.x);
                w.SB(n, r.y);
            } else {
                w.UB(1, 0);
                // The vertical flag is set when dx is 0, so a zero-length edge is written as a
                // vertical one with dy 0.
                w.UB(1, r.x == 0);
                w.SB(n, r.x == 0 ? r.y : r.x);
            }
        } else {
            // Curved edges (type bits 1, 0) use one width for all four deltas.
            int n = std::max({SignedBits(r.cx), SignedBits(r.cy), SignedBits(r.x), SignedBits(r.y), 2});
            w.UB(1, 1);
            w.UB(1, 0);
            w.UB(4, n - 2);
            w.SB(n, r.cx);
            w.SB(n, r.cy);
            w.SB(n, r.x);
            w.SB(n, r.y);
        }
    }
    // Six zero bits: a non-edge record with every flag clear ends the shape.
    w.UB(6, 0); // end of shape
}

// ---- Actions

Actions& Actions::Op(uint8_t code) {
    // Items hold the code, body, branch label and whether the item is only a label.
    items_.push_back({code, {}, {}, false});
    return *this;
}
Actions& Actions::Op(uint8_t code, const std::vector<uint8_t>& body) {
    items_.push_back({code, body, {}, false});
    return *this;
}
// A frame number counted from 0, little-endian.
Actions& Actions::GotoFrame(uint16_t frame0) { return Op(0x81, {uint8_t(frame0), uint8_t(frame0 >> 8)}); }
Actions& Actions::GotoLabel(const std::string& label) {
    BitWriter w;
    w.CString(label);
    return Op(0x8C, w.Data());
}
Actions& Actions::GetUrl(const std::string& url, const std::string& target) {
    BitWriter w;
    w.CString(url);
    w.CString(target);
    return Op(0x83, w.Data());
}
Actions& Actions::SetTarget(const std::string& target) {
    BitWriter w;
    w.CString(target);
    return Op(0x8B, w.Data());
}
Actions& Actions::ConstantPool(const std::vector<std::string>& strings) {
    BitWriter w;
    w.U16(uint16_t(strings.size()));
    for (auto& s : strings) w.CString(s);
    return Op(0x88, w.Data());
}
Actions& Actions::Push(const std::string& s) {
    BitWriter w;
    // Push type 0, a string.
    w.U8(0);
    w.CString(s);
    return Op(0x96, w.Data());
}
Actions& Actions::Push(double d) {
    uint64_t bits;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, 8);
    BitWriter w;
    w.U8(6);
    w.U32(uint32_t(bits >> 32));
    w.U32(uint32_t(bits));
    return Op(0x96, w.Data());
}
Actions& Actions::PushInt(int32_t v) {
    BitWriter w;
    // Push type 7, a 32-bit integer.
    w.U8(7);
    w.U32(uint32_t(v));
    return Op(0x96, w.Data());
}
Actions& Actions::PushFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    BitWriter w;
    // Push type 1, a 32-bit float.
    w.U8(1);
    w.U32(bits);
    return Op(0x96, w.Data());
}
// Push types: 5 boolean, 2 null, 3 undefined, 4 register.
Actions& Actions::PushBool(bool b) { return Op(0x96, {5, uint8_t(b ? 1 : 0)}); }
Actions& Actions::PushNull() { return Op(0x96, {2}); }
Actions& Actions::PushUndefined() { return Op(0x96, {3}); }
Actions& Actions::PushRegister(uint8_t r) { return Op(0x96, {4, r}); }
// Index 300 does not fit constant8, so it becomes type 9 with bytes 0x2C 0x01.
Actions& Actions::PushConstant(uint16_t i) {
    if (i < 256) return Op(0x96, {8, uint8_t(i)});
    return Op(0x96, {9, uint8_t(i), uint8_t(i >> 8)});
}
Actions& Actions::GotoFrame2(bool play) { return Op(0x9F, {uint8_t(play ? 1 : 0)}); }
// A label takes no bytes; it only marks the position of the next action.
Actions& Actions::Label(const std::string& name) {
    items_.push_back({0, {}, name, true});
    return *this;
}
Actions& Actions::Jump(const std::string& label) {
    // The two zero body bytes hold the space for the branch offset filled in by Bytes.
    items_.push_back({0x99, {0, 0}, label, false});
    return *this;
}
Actions& Actions::If(const std::string& label) {
    items_.push_back({0x9D, {0, 0}, label, false});
    return *this;
}

// The first pass records the byte position after each item and each label's position; a label
// named twice resolves to its later one. The second pass writes the actions, replacing a branch
// body with the offset from the end of the branch: a Jump ending at 12 to a label at 0 gives -12,
// bytes F4 FF.
std::vector<uint8_t> Actions::Bytes() const {
    std::map<std::string, size_t> labels;
    std::vector<size_t> ends;
    size_t pos = 0;
    for (const Item& it : items_) {
        if (it.isLabel) {
            labels[it.label] = pos;
        } else {
            // Codes of 0x80 and above carry a 16-bit length and a body; lower codes are one byte.
            pos += it.code >= 0x80 ? 3 + it.body.size() : 1;
        }
        ends.push_back(pos);
    }
    std::vector<uint8_t> out;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.isLabel) continue;
        out.push_back(it.code);
        if (it.code < 0x80) continue;
        std::vector<uint8_t> body = it.body;
        if ((it.code == 0x99 || it.code == 0x9D) && !it.label.empty()) {
            auto l = labels.find(it.label);
            if (l == labels.end()) throw std::invalid_argument("swfgen: branch to unknown label " + it.label);
            // The offset is truncated to 16 bits.
            auto off = static_cast<int16_t>(int64_t(l->second) - int64_t(ends[i]));
            body = {uint8_t(off), uint8_t(uint16_t(off) >> 8)};
        }
        out.push_back(uint8_t(body.size()));
        out.push_back(uint8_t(body.size() >> 8));
        out.insert(out.end(), body.begin(), body.end());
    }
    // The End action closes the block.
    out.push_back(0);
    return out;
}

// ---- Button

Button& Button::Record(uint8_t states, uint16_t id, uint16_t depth, Matrix m, std::optional<ColorTransform> cx) {
    // Without a colour transform, a default-constructed one is stored.
    records_.push_back({states, id, depth, m, cx.value_or(ColorTransform{})});
    return *this;
}
Button& Button::OnMouse(uint8_t conditions, const Actions& a) {
    // Mouse conditions occupy the low byte of the flag word.
    conds_.push_back({uint16_t(conditions), a.Bytes()});
    return *this;
}
Button& Button::OnKey(uint8_t keyCode, const Actions& a) {
    // The key code goes in bits 9-15 of the flag word: key 13 gives 0x1A00.
    conds_.push_back({uint16_t(uint16_t(keyCode << 1) << 8), a.Bytes()});
    return *this;
}

// ---- Timeline

std::vector<uint8_t> EncodeTag(uint16_t code, const std::vector<uint8_t>& body) {
    // Bodies under 63 bytes fit in the short header, code << 6 | length; 63 marks the long form
    // with a 32-bit length. ShowFrame (code 1, empty) thus encodes as 40 00.
    BitWriter w;
    if (body.size() < 0x3f) {
        w.U16(uint16_t(code << 6 | body.size()));
    } else {
        w.U16(uint16_t(code << 6 | 0x3f));
        w.U32(uint32_t(body.size()));
    }
    w.Bytes(body);
    return w.Data();
}

Timeline& Timeline::Tag(uint16_t code, const std::vector<uint8_t>& body) {
    auto t = EncodeTag(code, body);
    tags_.insert(tags_.end(), t.begin(), t.end());
    return *this;
}

Timeline& Timeline::Place(uint16_t depth, uint16_t id, Matrix m, const std::string& name,
                          std::optional<ColorTransform> cx, uint16_t clipDepth) {
    BitWriter w;
    // PlaceObject2 flags: 0x02 character, 0x04 matrix, 0x08 colour transform, 0x20 name, 0x40 clip
    // depth; the fields follow in that order.
    uint8_t flags = 0x02 | 0x04;
    if (cx) flags |= 0x08;
    if (!name.empty()) flags |= 0x20;
    if (clipDepth) flags |= 0x40;
    w.U8(flags);
    w.U16(depth);
    w.U16(id);
    WriteMatrix(w, m);
    if (cx) WriteColorTransform(w, *cx, true);
    if (!name.empty()) w.CString(name);
    if (clipDepth) w.U16(clipDepth);
    return Tag(26, w.Data());
}

Timeline& Timeline::PlaceWithEvents(uint16_t depth, uint16_t id, Matrix m, const std::string& name,
                                    const std::vector<ClipHandler>& handlers) {
    BitWriter w;
    // Flag 0x80 adds clip actions after the other fields.
    w.U8(uint8_t(0x80 | 0x02 | 0x04 | (name.empty() ? 0 : 0x20)));
    w.U16(depth);
    w.U16(id);
    WriteMatrix(w, m);
    if (!name.empty()) w.CString(name);
    // The clip-action header is a reserved zero U16 and the union of every handler's events.
    uint32_t all = 0;
    for (const ClipHandler& h : handlers) all |= h.events;
    w.U16(0);
    w.U32(all);
    for (const ClipHandler& h : handlers) {
        std::vector<uint8_t> code = AssembleActions(h.assembly);
        // Event bit 17 adds a key-code byte before the code, counted in the record size.
        bool key = h.events & (1u << 17);
        w.U32(h.events);
        w.U32(uint32_t(code.size() + (key ? 1 : 0)));
        if (key) w.U8(h.keyCode);
        w.Bytes(code);
    }
    // A zero event word ends the clip actions.
    w.U32(0);
    return Tag(26, w.Data());
}

Timeline& Timeline::Script(const std::string& assembly) { return Tag(12, AssembleActions(assembly)); }

Timeline& Timeline::PlaceMorph(uint16_t depth, uint16_t id, uint16_t ratio, Matrix m) {
    BitWriter w;
    // With id 0 the move flag 0x01 alters the object already at that depth; 0x10 adds the morph
    // ratio.
    w.U8(uint8_t((id ? 0x02 : 0x01) | 0x04 | 0x10));
    w.U16(depth);
    if (id) w.U16(id);
    WriteMatrix(w, m);
    w.U16(ratio);
    return Tag(26, w.Data());
}

Timeline& Timeline::PlaceWithEffects(uint16_t depth, uint16_t id, Matrix m, const std::vector<Filter>& filters,
                                     uint8_t blendMode) {
    BitWriter w;
    // PlaceObject3 flags: the first byte carries character and matrix; in the second, 0x01 adds
    // the filter list and 0x02, always set, the blend mode.
    w.U8(0x02 | 0x04);
    w.U8(uint8_t((filters.empty() ? 0 : 0x01) | 0x02));
    w.U16(depth);
    w.U16(id);
    WriteMatrix(w, m);
    // Filter numbers are 16.16 fixed, written as 32 bits.
    auto fixed = [&w](double v) { w.U32(uint32_t(int32_t(std::lround(v * 65536)))); };
    auto rgba = [&w](Color c) { WriteRgb(w, c, true); };
    auto real = [&w](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        w.U32(bits);
    };
    if (!filters.empty()) {
        w.U8(uint8_t(filters.size()));
        for (const Filter& f : filters) {
            w.U8(f.kind);
            double radians = f.angle * std::numbers::pi / 180;
            switch (f.kind) {
            case Filter::Blur:
                fixed(f.blurX);
                fixed(f.blurY);
                // Passes take 5 bits, with 3 reserved bits completing the byte.
                w.UB(5, uint32_t(f.passes));
                w.UB(3, 0);
                break;
            case Filter::ColorMatrix:
                // Exactly 20 floats: shorter matrices are padded with zeros, longer ones cut.
                for (size_t i = 0; i < 20; ++i) real(i < f.matrix.size() ? f.matrix[i] : 0.0f);
                break;
            case Filter::Convolution: {
                // Rows follow from the value count: 9 values with kernel width 3 give 3 rows.
                int rows = int(f.matrix.size()) / f.kernelWidth;
                w.U8(uint8_t(f.kernelWidth));
                w.U8(uint8_t(rows));
                real(1); // divisor
                real(0); // bias
                for (float v : f.matrix) real(v);
                rgba(f.color);
                // Flags: bit 1 clamps at the edges and preserve-alpha stays off.
                w.U8(0x02); // clamp at the edges
                break;
            }
            default: // shadow, glow, bevel, gradient glow and bevel
                if (f.kind == Filter::GradientGlow || f.kind == Filter::GradientBevel) {
                    // Gradient filters write a count, then all colours, then all ratios.
                    w.U8(uint8_t(f.gradient.size()));
                    for (auto& stop : f.gradient) rgba(stop.second);
                    for (auto& stop : f.gradient) w.U8(stop.first);
                } else {
                    rgba(f.color);
                }
                // A bevel follows its shadow colour with a fixed white highlight.
                if (f.kind == Filter::Bevel) rgba({255, 255, 255, 255});
                fixed(f.blurX);
                fixed(f.blurY);
                // A glow has no angle or distance fields.
                if (f.kind != Filter::Glow) {
                    fixed(radians);
                    fixed(f.distance);
                }
                // Strength is 8.8 fixed.
                w.U16(uint16_t(int16_t(std::lround(f.strength * 256))));
                w.UB(1, f.inner);
                w.UB(1, f.knockout);
                w.UB(1, 1); // composite the object
                bool withOnTop =
                    f.kind == Filter::Bevel || f.kind == Filter::GradientGlow || f.kind == Filter::GradientBevel;
                if (withOnTop) w.UB(1, f.onTop);
                // The flag byte has 8 bits: with the onTop bit, passes get 4 bits, otherwise 5.
                w.UB(withOnTop ? 4 : 5, uint32_t(f.passes));
                break;
            }
        }
    }
    w.U8(blendMode);
    return Tag(70, w.Data());
}

Timeline& Timeline::Move(uint16_t depth, Matrix m, std::optional<ColorTransform> cx) {
    BitWriter w;
    // Move flag 0x01 alone modifies the object at the depth without naming a character.
    w.U8(uint8_t(0x01 | 0x04 | (cx ? 0x08 : 0)));
    w.U16(depth);
    WriteMatrix(w, m);
    if (cx) WriteColorTransform(w, *cx, true);
    return Tag(26, w.Data());
}

// PlaceObject (tag 4): character id, depth, matrix.
Timeline& Timeline::PlaceObject1(uint16_t id, uint16_t depth, Matrix m) {
    BitWriter w;
    w.U16(id);
    w.U16(depth);
    WriteMatrix(w, m);
    return Tag(4, w.Data());
}

Timeline& Timeline::RemoveObject1(uint16_t id, uint16_t depth) {
    BitWriter w;
    w.U16(id);
    w.U16(depth);
    // RemoveObject (tag 5) names the character and depth; RemoveObject2 (tag 28) only the depth.
    return Tag(5, w.Data());
}

Timeline& Timeline::Remove(uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    return Tag(28, w.Data());
}

// DoAction (tag 12) holds the assembled action block.
Timeline& Timeline::Action(const Actions& a) { return Tag(12, a.Bytes()); }

Timeline& Timeline::FrameLabel(const std::string& label) {
    BitWriter w;
    w.CString(label);
    // FrameLabel (tag 43) names the current frame.
    return Tag(43, w.Data());
}

Timeline& Timeline::ShowFrame() {
    // Each ShowFrame adds to the frame count written into the header or sprite.
    ++frames_;
    return Tag(1, {});
}

// ---- Movie

Movie::Movie(double widthPx, double heightPx, double frameRate, int version)
    : width_(widthPx), height_(heightPx), frameRate_(frameRate), version_(version) {}

Movie& Movie::Background(Color c) {
    background_ = c;
    return *this;
}

uint16_t Movie::DefineShape(const Shape& s, int version) {
    // Tag codes for DefineShape 1 to 4, indexed by the clamped version.
    static const uint16_t codes[] = {2, 22, 32, 83};
    version = std::clamp(version, 1, 4);
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    auto b = s.Bounds();
    WriteRect(w, b[0], b[1], b[2], b[3]);
    // DefineShape4 adds edge bounds, here equal to the shape bounds, and a flags byte where 0x04
    // selects non-zero winding.
    if (version == 4) {
        WriteRect(w, b[0], b[1], b[2], b[3]);
        w.U8(s.nonZeroWinding ? 0x04 : 0);
    }
    w.Bytes(s.EncodeRecords(version));
    Tag(codes[version - 1], w.Data());
    return id;
}

uint16_t Movie::DefineMorphShape(const Shape& start, const Shape& end, int version) {
    // Morph fills and lines are matched by index, so both shapes need equal counts; the start
    // fill's type selects the encoding of each pair.
    if (start.fills_.size() != end.fills_.size() || start.lines_.size() != end.lines_.size())
        throw std::invalid_argument("swfgen: morph shapes need the same styles");
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    auto sb = start.Bounds(), eb = end.Bounds();
    WriteRect(w, sb[0], sb[1], sb[2], sb[3]);
    WriteRect(w, eb[0], eb[1], eb[2], eb[3]);
    if (version >= 2) {
        WriteRect(w, sb[0], sb[1], sb[2], sb[3]);
        WriteRect(w, eb[0], eb[1], eb[2], eb[3]);
        // A flags byte of 0 sets no scaling hints.
        w.U8(0);
    }
    BitWriter body;
    auto morphFill = [&body](const Shape::Fill& a, const Shape::Fill& b) {
        body.U8(a.type);
        if (a.type == 0) {
            WriteRgb(body, a.color, true);
            WriteRgb(body, b.color, true);
        } else if (a.type >= 0x40) {
            body.U16(a.bitmapId);
            WriteMatrix(body, a.matrix);
            WriteMatrix(body, b.matrix);
        } else {
            WriteMatrix(body, a.matrix);
            WriteMatrix(body, b.matrix);
            size_t n = std::min({a.stops.size(), b.stops.size(), size_t(15)});
            body.U8(uint8_t(a.gradientHead | n));
            for (size_t i = 0; i < n; ++i) {
                body.U8(a.stops[i].ratio);
                WriteRgb(body, a.stops[i].color, true);
                body.U8(b.stops[i].ratio);
                WriteRgb(body, b.stops[i].color, true);
            }
        }
    };
    body.U8(uint8_t(start.fills_.size()));
    for (size_t i = 0; i < start.fills_.size(); ++i) morphFill(start.fills_[i], end.fills_[i]);
    body.U8(uint8_t(start.lines_.size()));
    for (size_t i = 0; i < start.lines_.size(); ++i) {
        body.U16(start.lines_[i].first);
        body.U16(end.lines_[i].first);
        if (version >= 2) {
            WriteLineFlags(body, start.lineOptions_[i], false);
        }
        WriteRgb(body, start.lines_[i].second, true);
        WriteRgb(body, end.lines_[i].second, true);
    }
    start.EncodeShapeRecords(body, true);
    auto& head = body.Data();
    // The U32 offset counts the styles and start edges, so a reader can find the end edges that
    // follow.
    w.U32(uint32_t(head.size()));
    w.Bytes(head);
    w.Bytes(end.EncodeEdges());
    // DefineMorphShape2 is tag 84, DefineMorphShape tag 46.
    Tag(version >= 2 ? 84 : 46, w.Data());
    return id;
}

uint16_t Movie::DefineSprite(const Timeline& t) {
    uint16_t id = nextId_++;
    BitWriter w;
    w.U16(id);
    // DefineSprite (tag 39): id, frame count, the sprite's tags and an End tag.
    w.U16(uint16_t(t.FrameCount()));
    w.Bytes(t.TagBytes());
    w.U16(0); // End
    Tag(39, w.Data());
    return id;
}

uint16_t Movie::DefineButton2(const Button& b) {
    uint16_t id = nextId_++;
    BitWriter recs;
    for (const auto& r : b.records_) {
        recs.U8(r.states);
        recs.U16(r.id);
        recs.U16(r.depth);
        WriteMatrix(recs, r.m);
        WriteColorTransform(recs, r.cx, true);
    }
    // A zero byte ends the button records.
    recs.U8(0);
    BitWriter w;
    w.U16(id);
    w.U8(b.trackAsMenu ? 1 : 0);
    auto& rb = recs.Data();
    // The action offset counts from the offset field itself, hence 2 + records; 0 means no
    // conditions.
    w.U16(b.conds_.empty() ? 0 : uint16_t(2 + rb.size()));
    w.Bytes(rb);
    for (size_t i = 0; i < b.conds_.size(); ++i) {
        const auto& c = b.conds_[i];
        bool last = i + 1 == b.conds_.size();
        // Each condition's offset to the next covers its 4-byte header and actions; the last has
        // 0.
        w.U16(last ? 0 : uint16_t(4 + c.actions.size()));
        w.U8(uint8_t(c.flags));
        w.U8(uint8_t(c.flags >> 8));
        w.Bytes(c.actions);
    }
    Tag(34, w.Data());
    return id;
}

uint16_t Movie::DefineEditText(double x, double y, double wPx, double hPx, const std::string& variable,
                               const std::string& text) {
    EditTextSpec e;
    e.x = x, e.y = y, e.w = wPx, e.h = hPx;
    e.variable = variable;
    e.text = text;
    e.readOnly = true;
    return DefineEditText(e);
}

uint16_t Movie::DefineBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
    uint16_t id = nextId_++;
    std::vector<uint8_t> raw;
    // DefineBitsLossless2 format 5 takes 32-bit pixels as A, R, G, B bytes, so each 0xAARRGGBB
    // pixel is written high byte first before zlib compression.
    for (uint32_t p : pixels) raw.insert(raw.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    uLongf len = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(len);
    if (compress2(z.data(), &len, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("swfgen: zlib failed");
    z.resize(len);
    BitWriter w;
    w.U16(id);
    w.U8(5);
    w.U16(uint16_t(width));
    w.U16(uint16_t(height));
    w.Bytes(z);
    Tag(36, w.Data());
    return id;
}

uint16_t Movie::DefineSound(const std::vector<uint8_t>& samples, int rate) {
    // Sound format 3 is uncompressed little-endian; the sample count is the byte count.
    return DefineSoundData(3, rate, false, false, uint32_t(samples.size()), samples); // uncompressed, little-endian
}

Movie& Movie::DoInitAction(uint16_t spriteId, const Actions& a) {
    BitWriter w;
    w.U16(spriteId);
    w.Bytes(a.Bytes());
    // DoInitAction (tag 59) runs the actions once for the given sprite.
    Tag(59, w.Data());
    return *this;
}

Movie& Movie::InitScript(uint16_t spriteId, const std::string& assembly) {
    BitWriter w;
    w.U16(spriteId);
    w.Bytes(AssembleActions(assembly));
    Tag(59, w.Data());
    return *this;
}

Movie& Movie::Export(uint16_t characterId, const std::string& name) {
    BitWriter w;
    // ExportAssets (tag 56) with a single entry.
    w.U16(1);
    w.U16(characterId);
    w.CString(name);
    Tag(56, w.Data());
    return *this;
}

std::vector<uint8_t> Movie::Bytes(bool compressed) const {
    BitWriter body;
    // The header body holds the stage RECT, an 8.8 frame rate (24 fps gives 0x1800) and the frame
    // count.
    WriteRect(body, 0, Twips(width_), 0, Twips(height_));
    body.U16(uint16_t(std::lround(frameRate_ * 256)));
    body.U16(uint16_t(frames_));
    // SetBackgroundColor (tag 9) goes before all other tags.
    if (background_) {
        BitWriter bg;
        WriteRgb(bg, *background_, false);
        body.Bytes(EncodeTag(9, bg.Data()));
    }
    body.Bytes(tags_);
    body.U16(0); // End
    const std::vector<uint8_t>& b = body.Data();
    std::vector<uint8_t> out = {uint8_t(compressed ? 'C' : 'F'), 'W', 'S', uint8_t(version_)};
    // The file length counts the 8-byte header plus the uncompressed body, even when the body is
    // compressed.
    uint32_t total = uint32_t(8 + b.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(total >> (8 * i)));
    // 'F' marks a plain body, 'C' one zlib-compressed after the 8-byte header.
    if (!compressed) {
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    uLongf len = compressBound(uLong(b.size()));
    std::vector<uint8_t> z(len);
    if (compress2(z.data(), &len, b.data(), uLong(b.size()), 9) != Z_OK)
        throw std::runtime_error("swfgen: zlib failed");
    out.insert(out.end(), z.begin(), z.begin() + len);
    return out;
}

} // namespace axplayer::swfgen
