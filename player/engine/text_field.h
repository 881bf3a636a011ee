#pragma once
// A DefineEditText on stage: its styled text, laid out in lines (word wrap,
// multiline, margins, alignment, scrolling), drawn with the embedded font
// through the shape path or with a device font through the DeviceCanvas,
// and edited by keys when it takes input.
#include <algorithm>
#include <memory>
#include <optional>

#include "engine/display.h"
#include "engine/html_text.h"
#include "engine/text_field_restrict.h"
#include "render/device_canvas.h"

namespace axplayer {

class TextFieldObject : public DisplayObject {
public:
    // `movie` holds the field's font.
    TextFieldObject(Stage& s, std::shared_ptr<const EditTextDef> def, const MovieDef& movie);
    bool LocalBounds(Rect& out) const override;

    std::shared_ptr<const EditTextDef> def;
    Rect bounds; // the box; autoSize changes it
    // Which edge stays when autoSize fits the box to the text.
    enum class AutoSize { None, Left, Center, Right };
    AutoSize autoSize;
    // Lays the text out again after a property that shapes it changed.
    void Invalidate() { Changed(); }
    bool wordWrap, multiline, password, html, selectable, border, embedFonts;
    // The box's fill and outline (the tag's border flag asks for both).
    bool background;
    Rgba backgroundColor{255, 255, 255, 255}, borderColor{0, 0, 0, 255};
    bool editable;
    std::string variable;
    // The variable's value last seen or set, for binding both ways.
    std::string boundValue;
    bool bindingValid = false;

    std::string Text() const { return CodePointsToUtf8(styled_.chars); }
    void SetText(const std::string& utf8);
    std::string HtmlText() const { return ToHtml(styled_); }
    void SetHtmlText(const std::string& html);
    // The format new text takes (TextField.setNewTextFormat and the tag's).
    TextFormat baseFormat;
    void SetFormat(const TextFormat& f, size_t begin, size_t end);
    const StyledText& Styled() const { return styled_; }

    // Lines laid out for the current text; the device canvas measures
    // device-font text (null: a fixed-width estimate).
    struct Placed {
        size_t index; // into Styled().chars
        double x;     // twips from the field's left
    };
    struct Line {
        double top = 0, ascent = 0, descent = 0, width = 0;
        double left = 0;  // twips from the field's left where the line starts
        size_t start = 0; // its first character
        std::vector<Placed> glyphs;
    };
    const std::vector<Line>& Layout(DeviceCanvas* canvas);
    double TextWidth(DeviceCanvas* canvas);
    double TextHeight(DeviceCanvas* canvas);
    int scroll = 1; // first visible line, 1-based
    int MaxScroll(DeviceCanvas* canvas);
    // Pixels the text is moved left by; HScroll keeps it within MaxHScroll,
    // how far the widest line passes the box.
    int hscroll = 0;
    int HScroll(DeviceCanvas* canvas) { return std::min(hscroll, MaxHScroll(canvas)); }
    int MaxHScroll(DeviceCanvas* canvas);
    // What the field's onScroller handler was last told.
    struct ScrollState {
        int scroll = 1, maxScroll = 1, hscroll = 0;
        bool operator==(const ScrollState&) const = default;
    };
    ScrollState toldScroll;
    // The line the caret stands on, and its x (twips from the field's left).
    size_t CaretLine(DeviceCanvas* canvas, double& x);
    // The caret position nearest a point of the field (its own twips),
    // among the lines shown.
    size_t CharacterAt(DeviceCanvas* canvas, Point local);
    // Scrolls, up and down and sideways, until the caret is in the box.
    void ShowCaret(DeviceCanvas* canvas);
    // Whether glyph `g` of the line, moved left by `shift` twips, stands
    // wholly inside the box; those that do not are left out.
    bool GlyphFits(const Line& line, size_t g, double shift) const;
    // Whether a line whose top is `top` twips into the box shows whole.
    bool LineFits(double top, const Line& line) const;
    // The embedded font of a format, or null for a device font.
    const FontDef* EmbeddedFont(const TextFormat& f) const;
    // The character shown for a text character (passwords show '*').
    char32_t Shown(char32_t c) const { return password && c != '\r' ? U'*' : c; }

    // Editing: a key (Windows virtual key and character); true when the
    // text changed. The caret sits before character `caret`; the selection
    // runs between it and `anchor`. What the user types is held to
    // `maxChars` (0: no limit) and the restrict string; what scripts put
    // in is not.
    bool Key(int virtualKey, int character);
    size_t caret = 0, anchor = 0;
    size_t SelectionBegin() const { return std::min(caret, anchor); }
    size_t SelectionEnd() const { return std::max(caret, anchor); }
    // Selects [begin, end), kept inside the text; the caret goes to `end`.
    void Select(size_t begin, size_t end);
    // The selection becomes `utf8` in the format new text takes.
    void ReplaceSel(const std::string& utf8);
    bool focused = false;
    size_t maxChars = 0;
    const std::optional<std::string>& Restrict() const { return restrictText_; }
    void SetRestrict(std::optional<std::string> pattern);
    // A shape of the embedded glyphs, rebuilt after a change; null without.
    std::shared_ptr<const ShapeDef> GlyphShape(DeviceCanvas* canvas);

private:
    void Changed();
    // Characters [begin, end) become `text`, each in `format`.
    void Replace(size_t begin, size_t end, std::u32string_view text, uint16_t format);
    std::optional<std::string> restrictText_;
    std::optional<CharacterRestriction> restriction_;
    TextMetrics MeasureRun(DeviceCanvas* canvas, const TextFormat& f, std::u32string_view text);
    StyledText styled_;
    std::vector<Line> lines_;
    bool layoutValid_ = false;
    DeviceCanvas* layoutCanvas_ = nullptr; // the canvas that measured the layout
    std::shared_ptr<const ShapeDef> glyphShape_;
};

} // namespace axplayer

namespace axplayer {

class ShapeRenderer;

// Draws the field: border and background, embedded glyphs through the
// shape path, device-font runs through `canvas` (none without one) and,
// when focused, the caret.
void DrawTextField(TextFieldObject& field, const Matrix& toDevice, const ColorTransform& cx, const Surface& surface,
                   bool antiAlias, ShapeRenderer& renderer, DeviceCanvas* canvas);

} // namespace axplayer
