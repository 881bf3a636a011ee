#pragma once
// swfgen writes SWF files, so that a test or an example states the movie it
// needs in a few lines:
//
//   swfgen::Movie movie(100, 100);
//   swfgen::Shape box;
//   box.Rect(10, 10, 50, 50, box.SolidFill({255, 0, 0}));
//   movie.Place(1, movie.DefineShape(box));
//   movie.ShowFrame();
//   std::vector<uint8_t> swf = movie.Bytes();
//
// Positions and sizes given to shapes and matrices are in pixels; the file
// holds twips (1/20 pixel).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace axplayer::swfgen {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty; translation in pixels.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix Scale(double sx, double sy, double x = 0, double y = 0) { return {sx, 0, 0, sy, x, y}; }
    static Matrix Rotate(double degrees, double x = 0, double y = 0);
    Matrix operator*(const Matrix& m) const; // (*this) after m
};

struct ColorTransform {
    double rm = 1, gm = 1, bm = 1, am = 1; // multipliers, 1 = unchanged
    int ra = 0, ga = 0, ba = 0, aa = 0;    // additions in colour units
};

struct GradientStop {
    uint8_t ratio = 0;
    Color color;
};

// Bit-level writer, most significant bit first.
class BitWriter {
public:
    void UB(int bits, uint32_t v);
    void SB(int bits, int32_t v);
    void Align();
    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void Bytes(const std::vector<uint8_t>& b);
    void CString(const std::string& s);
    std::vector<uint8_t>& Data() {
        Align();
        return data_;
    }

private:
    std::vector<uint8_t> data_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// Bits needed for signed / unsigned values.
int SignedBits(int32_t v);
int UnsignedBits(uint32_t v);

class Shape {
public:
    // Style indices are 1-based, as the file numbers them.
    int SolidFill(Color c);
    // The gradient square (-819.2 .. 819.2 px) is mapped through `m`; use
    // GradientBox to fit it to a rectangle.
    int LinearGradient(std::vector<GradientStop> stops, Matrix m);
    int RadialGradient(std::vector<GradientStop> stops, Matrix m);
    static Matrix GradientBox(double x, double y, double w, double h, double degrees = 0);
    int LineStyle(double widthPx, Color c);
    // A DefineShape4 line style: caps, join and flags; `fill` (a fill style
    // of this shape, 0 for none) paints it instead of the colour.
    enum class Cap : uint8_t { Round, None, Square };
    enum class Join : uint8_t { Round, Bevel, Miter };
    struct LineOptions {
        Cap startCap = Cap::Round, endCap = Cap::Round;
        Join join = Join::Round;
        double miterLimit = 3;
        bool noScale = false, pixelHinting = false, noClose = false;
        int fill = 0;
    };
    int LineStyle(double widthPx, Color c, const LineOptions& options);
    // Gradient spread and colour space, and the focal point (-1..1) that
    // makes a radial gradient focal.
    enum class Spread : uint8_t { Pad, Reflect, Repeat };
    int Gradient(bool radial, std::vector<GradientStop> stops, Matrix m, Spread spread, bool linearRgb = false,
                 std::optional<double> focal = {});
    // A bitmap fill; `m` maps bitmap pixels to the shape's pixels. Smoothed
    // fills are sampled bilinearly, others take the nearest pixel.
    int BitmapFill(uint16_t bitmapId, Matrix m = {}, bool repeat = true, bool smooth = false);

    // Path drawing in pixels. Style changes take effect at the next edge.
    Shape& Fill0(int style);
    Shape& Fill1(int style);
    Shape& Line(int style);
    Shape& MoveTo(double x, double y);
    Shape& LineTo(double x, double y);
    Shape& CurveTo(double cx, double cy, double x, double y);

    // Closed figures drawn clockwise on screen with the fill on their inside
    // (FillStyle1) and an optional outline; they leave the styles set.
    Shape& Rect(double x, double y, double w, double h, int fill, int line = 0);
    Shape& Ellipse(double cx, double cy, double rx, double ry, int fill, int line = 0);
    Shape& Circle(double cx, double cy, double r, int fill, int line = 0) { return Ellipse(cx, cy, r, r, fill, line); }
    Shape& Polygon(const std::vector<std::pair<double, double>>& points, int fill, int line = 0);

    // DefineShape4 only: fill overlaps by the non-zero rule (else even-odd).
    bool nonZeroWinding = false;

    // The SHAPEWITHSTYLE record for DefineShape `version` (1-4), after the bounds.
    std::vector<uint8_t> EncodeRecords(int version) const;
    // The edges alone (the SHAPE record), for the end of a morph shape.
    std::vector<uint8_t> EncodeEdges() const;
    // Bounds in twips (xMin, xMax, yMin, yMax) including half the widest line.
    std::vector<int32_t> Bounds() const;

private:
    friend class Movie;
    struct Fill {
        uint8_t type = 0;
        uint16_t bitmapId = 0;
        Color color;
        Matrix matrix;
        std::vector<GradientStop> stops;
        uint8_t gradientHead = 0; // spread and interpolation bits
        double focal = 0;
    };
    struct Record {
        enum Kind { Style, Straight, Curve };
        Kind kind = Style;
        bool move = false;
        int32_t x = 0, y = 0;   // move target or delta (twips)
        int32_t cx = 0, cy = 0; // curve control delta
        std::optional<int> fill0, fill1, line;
    };
    Record& PendingStyle();
    void Extend(int32_t x, int32_t y);

    std::vector<Fill> fills_;
    std::vector<std::pair<uint16_t, Color>> lines_;
    std::vector<LineOptions> lineOptions_; // by line style
    void EncodeStyles(BitWriter& w, int version) const;
    void EncodeShapeRecords(BitWriter& w, bool withStyles) const;
    std::vector<Record> records_;
    int32_t penX_ = 0, penY_ = 0;
    bool haveBounds_ = false;
    int32_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// An action block. Branch targets are named labels resolved by Bytes().
class Actions {
public:
    Actions& NextFrame() { return Op(0x04); }
    Actions& PrevFrame() { return Op(0x05); }
    Actions& Play() { return Op(0x06); }
    Actions& Stop() { return Op(0x07); }
    Actions& GotoFrame(uint16_t frame0);
    Actions& GotoLabel(const std::string& label);
    Actions& GetUrl(const std::string& url, const std::string& target);
    // fscommand(command, args): GetURL to "FSCommand:command" with args as the target.
    Actions& FSCommand(const std::string& command, const std::string& args) {
        return GetUrl("FSCommand:" + command, args);
    }
    Actions& SetTarget(const std::string& target);

    Actions& ConstantPool(const std::vector<std::string>& strings);
    Actions& Push(const std::string& s);
    Actions& Push(const char* s) { return Push(std::string(s)); }
    Actions& Push(double d);     // typed double
    Actions& PushInt(int32_t v); // typed integer
    Actions& PushFloat(float f);
    Actions& PushBool(bool b);
    Actions& PushNull();
    Actions& PushUndefined();
    Actions& PushRegister(uint8_t r);
    Actions& PushConstant(uint16_t index);

    Actions& GetVariable() { return Op(0x1C); }
    Actions& SetVariable() { return Op(0x1D); }
    // name = value (both strings), the common case in tests.
    Actions& Set(const std::string& name, const std::string& value) { return Push(name).Push(value).SetVariable(); }
    Actions& Trace() { return Op(0x26); }
    Actions& Pop() { return Op(0x17); }
    Actions& Add() { return Op(0x0A); }
    Actions& Subtract() { return Op(0x0B); }
    Actions& Multiply() { return Op(0x0C); }
    Actions& Divide() { return Op(0x0D); }
    Actions& Equals() { return Op(0x0E); }
    Actions& Less() { return Op(0x0F); }
    Actions& And() { return Op(0x10); }
    Actions& Or() { return Op(0x11); }
    Actions& Not() { return Op(0x12); }
    Actions& StringEquals() { return Op(0x13); }
    Actions& StringLength() { return Op(0x14); }
    Actions& StringAdd() { return Op(0x21); }
    Actions& StringExtract() { return Op(0x15); }
    Actions& ToInteger() { return Op(0x18); }
    Actions& GetProperty() { return Op(0x22); }
    Actions& SetProperty() { return Op(0x23); }
    Actions& SetTarget2() { return Op(0x20); }
    Actions& Call() { return Op(0x9E, {}); }
    Actions& Add2() { return Op(0x47); }
    Actions& Less2() { return Op(0x48); }
    Actions& Equals2() { return Op(0x49); }
    Actions& Increment() { return Op(0x50); }
    Actions& Decrement() { return Op(0x51); }
    Actions& GetMember() { return Op(0x4E); }
    Actions& SetMember() { return Op(0x4F); }
    Actions& GetUrl2(uint8_t flags = 0) { return Op(0x9A, {flags}); }
    Actions& GotoFrame2(bool play);

    Actions& Label(const std::string& name);
    Actions& Jump(const std::string& label);
    Actions& If(const std::string& label);

    // Any action: codes below 0x80 take no body.
    Actions& Op(uint8_t code);
    Actions& Op(uint8_t code, const std::vector<uint8_t>& body);

    // The encoded block, ending with ActionEnd.
    std::vector<uint8_t> Bytes() const;

private:
    struct Item {
        uint8_t code;
        std::vector<uint8_t> body;
        std::string label; // for Label items (code 0) and branches
        bool isLabel = false;
    };
    std::vector<Item> items_;
};

// Mouse conditions of a DefineButton2 action (the first condition byte).
namespace cond {
enum : uint8_t {
    RollOver = 0x01,       // IdleToOverUp
    RollOut = 0x02,        // OverUpToIdle
    Press = 0x04,          // OverUpToOverDown
    Release = 0x08,        // OverDownToOverUp
    DragOut = 0x10,        // OverDownToOutDown
    DragOver = 0x20,       // OutDownToOverDown
    ReleaseOutside = 0x40, // OutDownToIdle
};
}
// Key codes of key-press conditions besides printable characters.
namespace key {
enum : uint8_t {
    Left = 1,
    Right = 2,
    Home = 3,
    End = 4,
    Insert = 5,
    Delete = 6,
    Backspace = 8,
    Enter = 13,
    Up = 14,
    Down = 15,
    PageUp = 16,
    PageDown = 17,
    Tab = 18,
    Escape = 19
};
}

class Button {
public:
    enum : uint8_t { Up = 1, Over = 2, Down = 4, Hit = 8 };
    Button& Record(uint8_t states, uint16_t characterId, uint16_t depth, Matrix m = {},
                   std::optional<ColorTransform> cx = {});
    Button& OnMouse(uint8_t conditions, const Actions& a);
    Button& OnKey(uint8_t keyCode, const Actions& a);
    bool trackAsMenu = false;

private:
    friend class Movie;
    struct Rec {
        uint8_t states;
        uint16_t id, depth;
        Matrix m;
        ColorTransform cx;
    };
    struct Cond {
        uint16_t flags;
        std::vector<uint8_t> actions;
    };
    std::vector<Rec> records_;
    std::vector<Cond> conds_;
};

// A filter of PlaceObject3. Sizes in pixels, the angle in degrees.
struct Filter {
    enum Kind : uint8_t {
        DropShadow = 0,
        Blur = 1,
        Glow = 2,
        Bevel = 3,
        GradientGlow = 4,
        Convolution = 5,
        ColorMatrix = 6,
        GradientBevel = 7
    };
    Kind kind = Blur;
    Color color = {}; // shadow colour; a bevel's highlight is white
    double blurX = 4, blurY = 4, angle = 45, distance = 4, strength = 1;
    int passes = 1;
    bool inner = false, knockout = false, onTop = false;
    std::vector<float> matrix = {}; // colour matrix: 20 values; convolution: rows of kernelWidth
    int kernelWidth = 3;
    std::vector<std::pair<uint8_t, Color>> gradient = {}; // gradient filters: (ratio, colour)
};

// An onClipEvent handler for PlaceWithEvents: the event bits of
// avm1/clip_actions.h (1 << ClipEvent) and the handler in assembler text.
struct ClipHandler {
    uint32_t events = 0;
    std::string assembly;
    uint8_t keyCode = 0; // for the key-press event
};

// Control tags of a timeline (the movie's or a sprite's).
class Timeline {
public:
    // PlaceObject2 of a new character at a depth.
    Timeline& Place(uint16_t depth, uint16_t characterId, Matrix m = {}, const std::string& name = "",
                    std::optional<ColorTransform> cx = {}, uint16_t clipDepth = 0);
    // PlaceObject2 of a new character with onClipEvent handlers (SWF 6+ layout).
    Timeline& PlaceWithEvents(uint16_t depth, uint16_t characterId, Matrix m, const std::string& name,
                              const std::vector<ClipHandler>& handlers);
    // DoAction from assembler text (see avm1_assembler.h).
    Timeline& Script(const std::string& assembly);
    // PlaceObject2 of a morph shape at a ratio (0..65535), or a new ratio
    // for the one at the depth when `characterId` is 0.
    Timeline& PlaceMorph(uint16_t depth, uint16_t characterId, uint16_t ratio, Matrix m = {});
    // PlaceObject3 with filters and a blend mode (1 normal .. 14 hard light).
    Timeline& PlaceWithEffects(uint16_t depth, uint16_t characterId, Matrix m, const std::vector<Filter>& filters,
                               uint8_t blendMode = 1);
    // PlaceObject2 moving what is at the depth.
    Timeline& Move(uint16_t depth, Matrix m, std::optional<ColorTransform> cx = {});
    // The original PlaceObject / RemoveObject tags.
    Timeline& PlaceObject1(uint16_t characterId, uint16_t depth, Matrix m = {});
    Timeline& RemoveObject1(uint16_t characterId, uint16_t depth);
    Timeline& Remove(uint16_t depth); // RemoveObject2
    Timeline& Action(const Actions& a);
    Timeline& FrameLabel(const std::string& label);
    Timeline& ShowFrame();
    Timeline& Tag(uint16_t code, const std::vector<uint8_t>& body);
    // StartSound of a sound, played `loops` times (or stopped).
    Timeline& StartSound(uint16_t soundId, uint16_t loops = 1, bool stop = false);
    // SoundStreamHead (version 1) or SoundStreamHead2 of the timeline's
    // stream, in a DefineSound's format code, and a frame's block of it
    // (for MP3: the sample count, seek samples and frames).
    Timeline& SoundStreamHead(uint8_t format, int rate, bool sixteenBit, bool stereo, uint16_t samplesPerBlock,
                              int version = 2);
    Timeline& SoundStreamBlock(const std::vector<uint8_t>& data);
    int FrameCount() const { return frames_; }
    const std::vector<uint8_t>& TagBytes() const { return tags_; }

protected:
    std::vector<uint8_t> tags_;
    int frames_ = 0;
};

// An embedded font: each glyph an outline of polygons in font units (the
// em square is 1024 units, y down, the baseline at 0) and an advance.
class Font {
public:
    explicit Font(std::string name) : name(std::move(name)) {}
    Font& Glyph(char32_t code, const std::vector<std::vector<std::pair<double, double>>>& polygons, double advance);
    // Glyph index and advance (font units) of a character; -1 and 0 if absent.
    int IndexOf(char32_t code) const;
    double AdvanceOf(char32_t code) const;

    std::string name;
    bool bold = false, italic = false;
    int ascent = 800, descent = 224;

private:
    friend class Movie;
    struct Entry {
        char32_t code;
        Shape outline; // in font units / 20, as Shape counts pixels
        double advance;
    };
    std::vector<Entry> glyphs_;
};

// One DefineText record: a line of text in one font, height and colour.
struct TextLine {
    uint16_t fontId = 0;
    const Font* font = nullptr;
    double heightPx = 20;
    Color color = {};
    double x = 0, y = 0; // baseline start, pixels
    std::string text;    // ASCII
};

// A DefineEditText with every field the tests need.
struct EditTextSpec {
    double x = 0, y = 0, w = 100, h = 20;
    std::string variable, text;
    uint16_t fontId = 0;   // 0: none (a device font by class name)
    std::string fontClass; // a device font name when fontId is 0
    double sizePx = 12;
    Color color = {};
    bool html = false, multiline = false, wordWrap = false, password = false, readOnly = false;
    bool border = false, useOutlines = false, autoSize = false;
    uint8_t align = 0; // 0 left, 1 right, 2 centre, 3 justify
    uint16_t maxLength = 0;
    double leftMarginPx = 0, rightMarginPx = 0, indentPx = 0, leadingPx = 0;
};

class Movie : public Timeline {
public:
    Movie(double widthPx, double heightPx, double frameRate = 12, int version = 6);
    Movie& Background(Color c);
    // Each Define* appends its tag now and returns the new character id.
    uint16_t DefineShape(const Shape& s, int version = 3);
    // DefineMorphShape (version 1) or DefineMorphShape2 from two shapes with
    // the same styles in the same order and the same number of edges;
    // `end` gives only the end colours and geometry.
    uint16_t DefineMorphShape(const Shape& start, const Shape& end, int version = 1);
    uint16_t DefineSprite(const Timeline& t);
    uint16_t DefineButton2(const Button& b);
    // A minimal text field bound to a variable (drawn by players with fonts).
    uint16_t DefineEditText(double x, double y, double w, double h, const std::string& variable,
                            const std::string& text);
    // A DefineBitsLossless2 bitmap from premultiplied 0xAARRGGBB pixels.
    uint16_t DefineBitmap(int width, int height, const std::vector<uint32_t>& pixels);
    // A JPEG bitmap from straight (not premultiplied) 0xAARRGGBB pixels, as
    // DefineBits with the movie's JPEGTables, DefineBitsJPEG2, or
    // DefineBitsJPEG3 carrying the pixels' alpha.
    enum class JpegTag { Bits, Jpeg2, Jpeg3 };
    uint16_t DefineJpeg(int width, int height, const std::vector<uint32_t>& pixels, JpegTag tag, int quality = 90);
    // 8-bit mono PCM samples as an uncompressed sound.
    uint16_t DefineSound(const std::vector<uint8_t>& samples, int rate = 11025);
    // A DefineSound of any format: `format` is the tag's 4-bit code, `data`
    // the bytes after the sample count.
    uint16_t DefineSoundData(uint8_t format, int rate, bool sixteenBit, bool stereo, uint32_t sampleCount,
                             const std::vector<uint8_t>& data);
    // DefineFont2, or DefineFont3 (outlines at twenty times the resolution).
    uint16_t DefineFont(const Font& font, int version = 2);
    // DefineText (version 1) or DefineText2 with its records.
    uint16_t DefineText(const std::vector<TextLine>& lines, Matrix m = {}, int version = 1);
    uint16_t DefineEditText(const EditTextSpec& spec);
    Movie& DoInitAction(uint16_t spriteId, const Actions& a);
    // DoInitAction from assembler text.
    Movie& InitScript(uint16_t spriteId, const std::string& assembly);
    // ExportAssets of one character under a linkage name (attachMovie).
    Movie& Export(uint16_t characterId, const std::string& name);
    // The whole file; compressed gives a CWS file.
    std::vector<uint8_t> Bytes(bool compressed = false) const;

private:
    double width_, height_, frameRate_;
    int version_;
    std::optional<Color> background_;
    uint16_t nextId_ = 1;
    bool jpegTablesWritten_ = false;
};

// One tag with its header.
std::vector<uint8_t> EncodeTag(uint16_t code, const std::vector<uint8_t>& body);

// A complete JPEG file of the pixels' colour (0xAARRGGBB, rows from the top).
std::vector<uint8_t> EncodeJpegFile(int width, int height, const std::vector<uint32_t>& pixels, int quality = 90);

} // namespace axplayer::swfgen
