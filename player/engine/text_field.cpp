/*
 * Holds an edit-text field's styled characters and turns them into lines, scroll limits, caret
 * positions and a shape of embedded glyphs. The constructor copies the tag's flags, builds
 * baseFormat from its font and fills the text. Every change of text or format ends in Changed,
 * which drops the cached layout and glyph shape. Layout rebuilds lines only when the cache is
 * invalid or a different canvas asks, and under autoSize it also resizes bounds. Scrolling, caret
 * and hit-test methods all read the laid-out lines. Key turns keys into caret moves or Replace
 * calls, holding typed text to maxChars and the restriction.
 */
#include "engine/text_field.h"

#include <algorithm>
#include <cmath>

#include "render/glyph_shapes.h"

namespace axplayer {

namespace {

constexpr double kGutter = 40; // two pixels of twips around the text, as the reference player leaves

} // namespace

TextFieldObject::TextFieldObject(Stage& s, std::shared_ptr<const EditTextDef> d, const MovieDef& movie)
    : DisplayObject(Kind::Text, s), def(std::move(d)) {
    bounds = def->bounds;
    // Any autoSize in the tag becomes Left, so the left edge stays.
    autoSize = def->autoSize ? AutoSize::Left : AutoSize::None;
    wordWrap = def->wordWrap;
    multiline = def->multiline;
    password = def->password;
    html = def->html;
    selectable = !def->noSelect;
    border = def->border;
    background = def->border;
    embedFonts = def->useOutlines;
    editable = !def->readOnly;
    maxChars = def->maxLength;
    variable = def->variable;
    const FontDef* font = def->hasFont ? movie.Font(def->fontId) : nullptr;
    // The face comes from the tag's font when found, else from its font class name, else "_sans".
    baseFormat.face = font ? font->name : def->fontClass.empty() ? "_sans" : def->fontClass;
    baseFormat.bold = font && font->bold;
    baseFormat.italic = font && font->italic;
    baseFormat.size = def->fontHeight;
    baseFormat.color = def->color;
    baseFormat.align = def->align;
    baseFormat.leftMargin = def->leftMargin;
    baseFormat.rightMargin = def->rightMargin;
    baseFormat.indent = def->indent;
    baseFormat.leading = def->leading;
    // The initial text is parsed as HTML only when the html flag is set.
    if (html)
        SetHtmlText(def->initialText);
    else
        SetText(def->initialText);
}

bool TextFieldObject::LocalBounds(Rect& out) const {
    // A field always has its box, so the bounds are always reported.
    out = bounds;
    return true;
}

void TextFieldObject::Changed() {
    layoutValid_ = false;
    glyphShape_.reset();
    // Clamping keeps caret and anchor inside text that may have shrunk.
    caret = std::min(caret, styled_.chars.size());
    anchor = std::min(anchor, styled_.chars.size());
    stage_.MarkDirty();
}

void TextFieldObject::Select(size_t begin, size_t end) {
    // begin may exceed end: anchor takes begin and caret takes end, each clamped to the text.
    anchor = std::min(begin, styled_.chars.size());
    caret = std::min(end, styled_.chars.size());
    stage_.MarkDirty();
}

void TextFieldObject::SetRestrict(std::optional<std::string> pattern) {
    restrictText_ = std::move(pattern);
    // The pattern is compiled from code points; no pattern means any character passes.
    if (restrictText_)
        restriction_.emplace(Utf8ToCodePoints(*restrictText_));
    else
        restriction_.reset();
}

void TextFieldObject::Replace(size_t begin, size_t end, std::u32string_view text, uint16_t format) {
    // end is clamped first and begin second, so an out-of-range span becomes empty at the clamped
    // end. On 5 characters, Replace(7, 9) inserts at 5.
    end = std::min(end, styled_.chars.size());
    begin = std::min(begin, end);
    styled_.chars.replace(begin, end - begin, text);
    auto at = styled_.formatOf.begin() + ptrdiff_t(begin);
    // formatOf stays parallel to chars: exactly the replaced entries are erased and one entry per
    // new character is inserted.
    at = styled_.formatOf.erase(at, at + ptrdiff_t(end - begin));
    styled_.formatOf.insert(at, text.size(), format);
    caret = anchor = begin + text.size();
    Changed();
}

void TextFieldObject::ReplaceSel(const std::string& utf8) {
    std::u32string text = Utf8ToCodePoints(utf8);
    // '\n' becomes '\r', the paragraph break Layout looks for.
    for (char32_t& c : text)
        if (c == '\n') c = '\r';
    Replace(SelectionBegin(), SelectionEnd(), text, styled_.Intern(baseFormat));
}

void TextFieldObject::SetText(const std::string& utf8) {
    // Resetting clears the format table as well as the text, so the whole text takes baseFormat.
    styled_ = {};
    std::u32string chars = Utf8ToCodePoints(utf8);
    for (char32_t& c : chars)
        if (c == '\n') c = '\r';
    styled_.Append(chars, baseFormat);
    Changed();
}

void TextFieldObject::SetHtmlText(const std::string& htmlText) {
    styled_ = ParseHtml(htmlText, baseFormat);
    Changed();
}

void TextFieldObject::SetFormat(const TextFormat& f, size_t begin, size_t end) {
    end = std::min(end, styled_.chars.size());
    uint16_t id = styled_.Intern(f);
    // A begin at or past end changes no character, but the format is still interned and the layout
    // still dropped.
    for (size_t i = begin; i < end; ++i) styled_.formatOf[i] = id;
    Changed();
}

const FontDef* TextFieldObject::EmbeddedFont(const TextFormat& f) const {
    if (!embedFonts) return nullptr;
    // The tag's own font serves the base face only when it has glyphs; otherwise the movie is
    // searched by name and style.
    if (def->hasFont && f.face == baseFormat.face) {
        const FontDef* font = Definitions().Font(def->fontId);
        if (font && !font->glyphs.empty()) return font;
    }
    return Definitions().FontNamed(f.face, f.bold, f.italic);
}

TextMetrics TextFieldObject::MeasureRun(DeviceCanvas* canvas, const TextFormat& f, std::u32string_view text) {
    TextMetrics m;
    double size = f.size;
    if (const FontDef* font = EmbeddedFont(f)) {
        // Font units are scaled to twips. With emUnits 1024 and a size of 240 twips, an advance of
        // 512 becomes 120.
        double s = size / font->emUnits;
        for (char32_t c : text) {
            int g = font->GlyphOf(c);
            // Characters without a glyph take no width.
            m.advances.push_back(g >= 0 && size_t(g) < font->advances.size() ? font->advances[size_t(g)] * s : 0);
        }
        // A font without ascent or descent falls back to 0.8 and 0.2 of the size.
        m.ascent = font->ascent ? font->ascent * s : size * 0.8;
        m.descent = font->descent ? font->descent * s : size * 0.2;
        return m;
    }
    if (canvas) {
        // The canvas measures in pixels; the results are turned back into twips.
        m = canvas->Measure({f.face, size / kTwipsPerPixel, f.bold, f.italic}, text);
        for (double& a : m.advances) a *= kTwipsPerPixel;
        m.ascent *= kTwipsPerPixel;
        m.descent *= kTwipsPerPixel;
        // A measure that does not give one advance per character falls through to the estimate.
        if (m.advances.size() == text.size()) return m;
    }
    // Without a system to ask, an estimate keeps wrapping and scrolling sane.
    m.advances.assign(text.size(), size * 0.55);
    // At a size of 240 twips, every character advances 132.
    m.ascent = size * 0.8;
    m.descent = size * 0.2;
    return m;
}

const std::vector<TextFieldObject::Line>& TextFieldObject::Layout(DeviceCanvas* canvas) {
    // The cache also depends on the canvas, since device-font metrics differ between canvases.
    if (layoutValid_ && layoutCanvas_ == canvas) return lines_;
    layoutValid_ = true;
    layoutCanvas_ = canvas;
    glyphShape_.reset();
    lines_.clear();
    const std::u32string& chars = styled_.chars;
    std::vector<double> advance(chars.size(), 0);
    std::vector<double> ascent(chars.size(), 0), descent(chars.size(), 0);
    for (size_t i = 0; i < chars.size();) {
        size_t end = i;
        while (end < chars.size() && styled_.formatOf[end] == styled_.formatOf[i]) ++end;
        std::u32string shown;
        // Text is measured as shown, so password fields measure their asterisks.
        for (size_t k = i; k < end; ++k) shown.push_back(Shown(chars[k]));
        TextMetrics m = MeasureRun(canvas, styled_.formats[styled_.formatOf[i]], shown);
        for (size_t k = i; k < end; ++k) {
            // Paragraph breaks take no width.
            advance[k] = chars[k] == '\r' ? 0 : m.advances[k - i];
            ascent[k] = m.ascent;
            descent[k] = m.descent;
        }
        i = end;
    }
    // Lines wrap only with word wrap and multiline both set and no autoSize.
    bool wrap = wordWrap && multiline && autoSize == AutoSize::None;
    double top = 0, widest = 0;
    // The paragraph's first character gives its layout; its first line is indented.
    size_t paragraph = 0, lineStart = 0;
    bool firstLine = true;
    auto paragraphFormat = [&]() -> const TextFormat& {
        return paragraph < chars.size() ? styled_.formats[styled_.formatOf[paragraph]] : baseFormat;
    };
    auto lineLeft = [&] {
        const TextFormat& pf = paragraphFormat();
        return pf.leftMargin + pf.blockIndent + (firstLine ? pf.indent : 0);
    };
    // The room is the box width less both gutters, the left margin, block indent and first-line
    // indent, and the right margin.
    auto lineRoom = [&] { return bounds.Width() - 2 * kGutter - lineLeft() - paragraphFormat().rightMargin; };
    auto finish = [&](Line& line) {
        // An empty line takes its height from the base format, so blank paragraphs still occupy
        // space.
        if (line.ascent == 0 && line.descent == 0) {
            line.ascent = baseFormat.size * 0.8;
            line.descent = baseFormat.size * 0.2;
        }
        const TextFormat& pf = paragraphFormat();
        const double room = lineRoom();
        // Example: room 2000 and width 1200 shift a right-aligned line by 800 and a centred one by
        // 400. Overlong lines, whose shift is negative, start at the left.
        double shift = pf.align == TextAlign::Right    ? room - line.width
                       : pf.align == TextAlign::Center ? (room - line.width) / 2
                                                       : 0;
        line.left = kGutter + lineLeft() + std::max(0.0, shift);
        line.start = lineStart;
        for (Placed& p : line.glyphs) p.x += line.left;
        // widest includes the margins, for autoSize.
        widest = std::max(widest, line.width + lineLeft() + pf.rightMargin);
        line.top = top;
        top += line.ascent + line.descent + pf.leading;
        lines_.push_back(std::move(line));
        firstLine = false;
    };
    Line line;
    for (size_t i = 0; i < chars.size(); ++i) {
        // Without multiline, '\r' stays in the line with no width.
        if (chars[i] == '\r' && multiline) {
            finish(line);
            line = {};
            lineStart = paragraph = i + 1;
            firstLine = true;
            continue;
        }
        // A space that overflows does not break, so spaces hang past the line's end.
        if (wrap && !line.glyphs.empty() && line.width + advance[i] > lineRoom() && chars[i] != ' ') {
            // Break after the last space of the line, or here if it has none.
            size_t breakAt = line.glyphs.size();
            for (size_t k = line.glyphs.size(); k-- > 0;)
                if (chars[line.glyphs[k].index] == ' ') {
                    // Glyphs up to and including the last space stay; the word after it moves
                    // down.
                    breakAt = k + 1;
                    break;
                }
            std::vector<Placed> carried(line.glyphs.begin() + ptrdiff_t(breakAt), line.glyphs.end());
            line.glyphs.resize(breakAt);
            // The width is recomputed to the end of the last glyph kept.
            line.width = line.glyphs.empty() ? 0 : line.glyphs.back().x + advance[line.glyphs.back().index];
            finish(line);
            line = {};
            // The new line starts at the first carried character, or at i when the break falls
            // right here.
            lineStart = carried.empty() ? i : carried.front().index;
            for (Placed p : carried) {
                // Carried glyphs are placed again from the new line's left.
                p.x = line.width;
                line.width += advance[p.index];
                line.ascent = std::max(line.ascent, ascent[p.index]);
                line.descent = std::max(line.descent, descent[p.index]);
                line.glyphs.push_back(p);
            }
        }
        line.glyphs.push_back({i, line.width});
        line.width += advance[i];
        line.ascent = std::max(line.ascent, ascent[i]);
        line.descent = std::max(line.descent, descent[i]);
    }
    // The last line is always finished, so Layout leaves at least one line, even for empty text.
    finish(line);
    if (autoSize != AutoSize::None) {
        if (!wordWrap) {
            // The fitted width is truncated to whole twips.
            const auto fitted = int32_t(widest + 2 * kGutter);
            if (autoSize == AutoSize::Left) bounds.xMax = bounds.xMin + fitted;
            if (autoSize == AutoSize::Right) bounds.xMin = bounds.xMax - fitted;
            if (autoSize == AutoSize::Center) {
                // Centred autoSize keeps the box's middle where it was.
                const int32_t centre = bounds.xMin + (bounds.xMax - bounds.xMin) / 2;
                bounds.xMin = centre - fitted / 2;
                bounds.xMax = bounds.xMin + fitted;
            }
        }
        // Under any autoSize the height is fitted, even with word wrap.
        bounds.yMax = bounds.yMin + int32_t(top + 2 * kGutter);
    }
    return lines_;
}

double TextFieldObject::TextWidth(DeviceCanvas* canvas) {
    double width = 0;
    // Widths exclude margins and alignment shifts.
    for (const Line& l : Layout(canvas)) width = std::max(width, l.width);
    return width;
}

double TextFieldObject::TextHeight(DeviceCanvas* canvas) {
    const auto& lines = Layout(canvas);
    if (lines.empty()) return 0;
    // The height runs from the first line's top, 0, to the bottom of the last line.
    return lines.back().top + lines.back().ascent + lines.back().descent;
}

bool TextFieldObject::GlyphFits(const Line& line, size_t g, double shift) const {
    const double left = line.glyphs[g].x - shift;
    // The last glyph's right edge is the end of the line.
    const double right = (g + 1 < line.glyphs.size() ? line.glyphs[g + 1].x : line.left + line.width) - shift;
    return left >= 0 && right <= bounds.Width();
}

bool TextFieldObject::LineFits(double top, const Line& line) const {
    // A line must end a gutter above the box's bottom.
    return top + line.ascent + line.descent <= bounds.Height() - kGutter;
}

int TextFieldObject::MaxScroll(DeviceCanvas* canvas) {
    const auto& lines = Layout(canvas);
    double visible = bounds.Height() - 2 * kGutter;
    // The first line from which the rest fits in the box.
    for (size_t first = 0; first < lines.size(); ++first) {
        double bottom = lines.back().top + lines.back().ascent + lines.back().descent;
        if (bottom - lines[first].top <= visible + 1) return int(first) + 1;
    }
    // When even the last line alone is taller than the box, the last line is the limit.
    return std::max<int>(1, int(lines.size()));
}

size_t TextFieldObject::CaretLine(DeviceCanvas* canvas, double& x) {
    const auto& lines = Layout(canvas);
    size_t l = 0;
    while (l + 1 < lines.size() && lines[l + 1].start <= caret) ++l;
    const Line& line = lines[l];
    // Without a glyph at the caret, which happens at the text's end or before a '\r', x is the
    // line's end.
    x = line.left + line.width;
    for (const Placed& p : line.glyphs)
        if (p.index == caret) x = p.x;
    return l;
}

size_t TextFieldObject::CharacterAt(DeviceCanvas* canvas, Point local) {
    const auto& lines = Layout(canvas);
    // scroll is clamped to the lines there are and made 0-based.
    const size_t first = size_t(std::clamp(scroll, 1, int(lines.size()))) - 1;
    // y is measured from the first shown line's top inside the gutter; x adds the horizontal
    // scroll in twips.
    const double y = local.y - bounds.yMin - kGutter, x = local.x - bounds.xMin + HScroll(canvas) * kTwipsPerPixel;
    size_t l = first;
    while (l + 1 < lines.size() && y >= lines[l + 1].top - lines[first].top) ++l;
    const Line& line = lines[l];
    for (size_t g = 0; g < line.glyphs.size(); ++g) {
        const double right = g + 1 < line.glyphs.size() ? line.glyphs[g + 1].x : line.left + line.width;
        // A point left of a glyph's midpoint puts the caret before that glyph.
        if (x < (line.glyphs[g].x + right) / 2) return line.glyphs[g].index;
    }
    // Past the last glyph the caret goes after it; an empty line gives its start.
    return line.glyphs.empty() ? line.start : line.glyphs.back().index + 1;
}

void TextFieldObject::ShowCaret(DeviceCanvas* canvas) {
    double x = 0;
    const size_t l = CaretLine(canvas, x);
    const auto& lines = Layout(canvas);
    int wanted = std::clamp(scroll, 1, int(lines.size()));
    // A caret above the first shown line scrolls up to its line.
    if (l + 1 < size_t(wanted)) wanted = int(l) + 1;
    // Otherwise scrolling goes down one line at a time until the caret's line fits above the
    // bottom gutter.
    while (size_t(wanted) < l + 1 && !LineFits(lines[l].top - lines[size_t(wanted) - 1].top + kGutter, lines[l]))
        ++wanted;
    int shift = hscroll;
    // The caret is kept a gutter inside each edge; hscroll counts pixels, so the shift is rounded
    // outward to whole pixels.
    if (x - shift * kTwipsPerPixel > bounds.Width() - kGutter)
        shift = int(std::ceil((x - bounds.Width() + kGutter) / kTwipsPerPixel));
    else if (x - shift * kTwipsPerPixel < kGutter)
        shift = std::max(0, int(std::floor((x - kGutter) / kTwipsPerPixel)));
    shift = std::clamp(shift, 0, MaxHScroll(canvas));
    // Returning early avoids an Invalidate and a relayout when nothing moved.
    if (wanted == scroll && shift == hscroll) return;
    scroll = wanted;
    hscroll = shift;
    Invalidate();
}

int TextFieldObject::MaxHScroll(DeviceCanvas* canvas) {
    // Only the base format's margins are taken off the width.
    const double available =
        bounds.Width() - 2 * kGutter - baseFormat.leftMargin - baseFormat.blockIndent - baseFormat.rightMargin;
    // The overflow is rounded up to whole pixels and never goes below 0.
    return std::max(0, int(std::ceil((TextWidth(canvas) - available) / kTwipsPerPixel)));
}

std::shared_ptr<const ShapeDef> TextFieldObject::GlyphShape(DeviceCanvas* canvas) {
    // The shape is reused until Changed or a relayout resets it.
    if (glyphShape_) return glyphShape_;
    const auto& lines = Layout(canvas);
    GlyphShapeBuilder b;
    const double shift = HScroll(canvas) * kTwipsPerPixel;
    size_t first = size_t(std::clamp(scroll, 1, std::max(1, int(lines.size())))) - 1;
    for (size_t l = first; l < lines.size(); ++l) {
        const Line& line = lines[l];
        double top = line.top - lines[first].top + kGutter;
        // The first shown line is always drawn; later ones stop at the first that does not fit.
        if (l != first && !LineFits(top, line)) break;
        for (size_t g = 0; g < line.glyphs.size(); ++g) {
            const Placed& p = line.glyphs[g];
            const TextFormat& f = styled_.formats[styled_.formatOf[p.index]];
            const FontDef* font = EmbeddedFont(f);
            // Device-font glyphs are left to the canvas, and glyphs not wholly inside the box are
            // skipped.
            if (!font || !GlyphFits(line, g, shift)) continue;
            // Each glyph sits on its line's baseline, the line's top plus its ascent.
            b.Add(*font, font->GlyphOf(Shown(styled_.chars[p.index])), bounds.xMin + p.x - shift,
                  bounds.yMin + top + line.ascent, f.size, Matrix{}, f.color);
        }
    }
    // A field with no embedded glyph in view has no shape.
    if (b.Empty()) return nullptr;
    glyphShape_ = std::make_shared<ShapeDef>(b.Take(bounds));
    return glyphShape_;
}

bool TextFieldObject::Key(int virtualKey, int character) {
    const size_t length = styled_.chars.size();
    // Scripts may leave the caret beyond the text, so it is clamped first.
    caret = std::min(caret, length);
    anchor = std::min(anchor, length);
    const size_t begin = SelectionBegin(), end = SelectionEnd();
    auto moveTo = [&](size_t at) {
        caret = anchor = at;
        stage_.MarkDirty();
        // Moving the caret changes no text, so moves report false.
        return false;
    };
    switch (virtualKey) {
    case 0x25: // left
        // With a selection, left collapses it to its start, and right collapses it to its end.
        return moveTo(begin < end ? begin : caret > 0 ? caret - 1 : 0);
    case 0x27: // right
        return moveTo(begin < end ? end : std::min(caret + 1, length));
    case 0x24: // home
        return moveTo(0);
    case 0x23: // end
        return moveTo(length);
    case 0x08: // backspace
    case 0x2E: // delete
        if (!editable) return false;
        if (begin < end) {
            Replace(begin, end, {}, 0);
            return true;
        }
        // Backspace at the start and delete at the end change nothing.
        if (virtualKey == 0x08 ? caret == 0 : caret >= length) return false;
        if (virtualKey == 0x08)
            Replace(caret - 1, caret, {}, 0);
        else
            Replace(caret, caret + 1, {}, 0);
        return true;
    default:
        break;
    }
    if (!editable) return false;
    // Enter becomes '\r'.
    char32_t c = virtualKey == 0x0D ? U'\r' : char32_t(character);
    // '\r' is accepted only in multiline fields, and other control characters never.
    if (c == '\r' ? !multiline : c < 32) return false;
    // The restriction's answer replaces the character, and zero refuses it.
    if (restriction_ && c != '\r' && !(c = restriction_->Admit(c))) return false;
    // The limit counts the text left once the selection is replaced. With 10 characters, 2
    // selected and maxChars 9, 8 remain, so typing is allowed.
    if (maxChars && length - (end - begin) >= maxChars) return false;
    // Typed text takes the format of the character before it, or the base format at the start.
    uint16_t format = begin > 0 ? styled_.formatOf[begin - 1] : styled_.Intern(baseFormat);
    Replace(begin, end, std::u32string(1, c), format);
    return true;
}

} // namespace axplayer
