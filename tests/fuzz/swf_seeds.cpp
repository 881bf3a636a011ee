// Writes seed movies for swf_fuzz into a directory: swf_seeds DIR
#include <cstdio>
#include <string>

#include "character_movie.h"
#include "png_writer.h"
#include "swfgen/swfgen.h"

using namespace axplayer::swfgen;

namespace {

// Writes in binary mode; a file that cannot be opened is skipped without a message.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

// A wrong argument count exits with 2 and prints nothing. Each movie is written with Bytes(false),
// and the _cws seeds are the same movie built with true instead.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    Write(dir + "/character.swf", axexamples::BuildCharacterMovie(false));
    Write(dir + "/character_cws.swf", axexamples::BuildCharacterMovie(true));

    Movie m(60, 40, 12, 5);
    Shape s;
    int grad = s.RadialGradient({{0, {255, 0, 0}}, {255, {0, 0, 255, 100}}}, Shape::GradientBox(0, 0, 30, 30));
    s.Rect(0, 0, 30, 30, grad, s.LineStyle(1, {0, 0, 0}));
    s.Circle(40, 20, 10, s.SolidFill({0, 255, 0, 128}));
    uint16_t shape = m.DefineShape(s, 2);
    Timeline t;
    // Two frames: the shape placed at depth 1, then that depth moved by Matrix::Rotate(30).
    t.Place(1, shape).ShowFrame().Move(1, Matrix::Rotate(30)).ShowFrame();
    uint16_t sprite = m.DefineSprite(t);
    Button b;
    // The up and hit states show the shape; Enter sends an FSCommand and a release runs Play.
    b.Record(Button::Up | Button::Hit, shape, 1)
        .OnKey(key::Enter, Actions().FSCommand("a", "b"))
        .OnMouse(cond::Release, Actions().Play());
    uint16_t button = m.DefineButton2(b);
    // The sprite is named "a", the clip that the path "/a:b" in the script below refers to.
    m.Place(1, sprite, Matrix::Scale(1.5, 0.5, 5, 5), "a");
    m.Place(2, button, {}, "", ColorTransform{0.5, 1, 1, 1, 10, 0, 0, 0});
    Actions a;
    // With the constant pool, constant 0 is "x", so this sets x to 3; the next line sets /a:b to x
    // times 2.5, which is 7.5.
    a.ConstantPool({"x", "b"}).PushConstant(0).PushInt(3).SetVariable();
    a.Push("/a:b").Push("x").GetVariable().Push(2.5).Multiply().SetVariable();
    // Less leaves x < 0 and If jumps to "e" when it is true, so starting from 3 the body
    // decrements x four times (3, 2, 1, 0) and leaves the loop at -1.
    a.Label("l")
        .Push("x")
        .GetVariable()
        .PushInt(0)
        .Less()
        .If("e")
        .Push("x")
        .Push("x")
        .GetVariable()
        .Decrement()
        .SetVariable()
        .Jump("l");
    // Sets property 0 of "a" to 20, then jumps to the label "two" given to the second frame below.
    a.Label("e").Push("a").PushInt(0).PushInt(20).SetProperty().GotoLabel("two").Trace();
    m.Action(a);
    m.ShowFrame();
    m.FrameLabel("two");
    // The second frame removes depth 1, so "a" is gone once GotoLabel lands there.
    m.Remove(1);
    m.ShowFrame();
    Write(dir + "/mixed.swf", m.Bytes(false));
    Write(dir + "/mixed_cws.swf", m.Bytes(true));

    Movie bm(40, 40, 12, 8);
    uint16_t bmp = bm.DefineBitmap(2, 2, {0xffff0000u, 0xff0000ffu, 0xff0000ffu, 0x80808080u});
    Shape bs;
    bs.Rect(0, 0, 20, 20, bs.BitmapFill(bmp, Matrix::Scale(3, 3), true));
    bs.Rect(20, 0, 20, 20, bs.BitmapFill(bmp, Matrix::Rotate(20), false));
    uint16_t bshape = bm.DefineShape(bs, 4);
    Shape mask;
    mask.Circle(20, 20, 15, mask.SolidFill({0, 0, 0}));
    // The circle is placed first, at depth 1, before the shapes at depths 2 and 3.
    bm.Place(1, bm.DefineShape(mask), {}, "", {}, 3);
    bm.Place(2, bshape);
    bm.Place(3, shape);
    bm.ShowFrame();
    Write(dir + "/bitmap_mask.swf", bm.Bytes(false));

    // Scripts: a class with a method, a closure, for-in, try/catch, an
    // interval, clip events and a clip acting as a button.
    Movie sm(60, 40, 12, 8);
    Timeline kid;
    // The child clip uses Shape s, defined anew in this movie, and traces "kid" on its only frame.
    kid.Place(1, sm.DefineShape(s));
    kid.Script("Push \"kid\"\nTrace").ShowFrame();
    uint16_t kidId = sm.DefineSprite(kid);
    // Exported as "kid" so the script's attachMovie can create a copy by that name.
    sm.Export(kidId, "kid");
    // Clip "k" gets three handlers chosen by bit masks; the last also carries 13, the key code
    // swf_fuzz sends with KeyDown(0x0D, 13).
    sm.PlaceWithEvents(1, kidId, {}, "k",
                       {{1u << 0, "Push \"load\"\nTrace"},
                        {1u << 1, "Push \"k\", \"_x\", 1\nSetProperty"},
                        {1u << 17, "Push \"key\"\nTrace", 13}});
    // Traced through the stack: C returns its argument from register r1; C.prototype.f returns a
    // closure over x; o becomes new C(2), and its members are enumerated into r0 until null; the
    // thrown "x" reaches the catch as e; the defined function calls k.attachMovie("kid", "a", 3),
    // since CallMethod pops name, object, count and then the arguments in order; that function and
    // 100 go to setInterval; and k gets an empty onPress, which makes it act as a button.
    sm.Script(R"(
        ConstantPool "C" "prototype" "f" "o"
        Push c0
        DefineFunction2 "" regs=2 flags=PreloadThis ("n"=r1) {
          Push r1
          Return
        }
        SetVariable
        Push c0
        GetVariable
        Push c1
        GetMember
        Push c2
        DefineFunction "" ("x") {
          DefineFunction "" () {
            Push "x"
            GetVariable
            Return
          }
          Return
        }
        SetMember
        Push c3, 2, 1, c0
        NewObject
        SetVariable
        Push c3
        GetVariable
        Enumerate2
      next:
        StoreRegister r0
        Push null
        Equals2
        If done
        Jump next
      done:
        Try catch="e" {
          Push "x"
          Throw
        } catch {
          Push "e"
          GetVariable
          Trace
        }
        DefineFunction "" () {
          Push 3, "a", "kid", 3, "k"
          GetVariable
          Push "attachMovie"
          CallMethod
          Pop
        }
        Push 100, 2, "setInterval"
        CallFunction
        Pop
        Push "k"
        GetVariable
        Push "onPress"
        DefineFunction "" () {
        }
        SetMember
    )");
    sm.ShowFrame();
    Write(dir + "/scripts.swf", sm.Bytes(false));

    // JPEG tags, morph shapes, DefineShape4 strokes and gradients, filters.
    Movie art(48, 40, 12, 8);
    // Pixel i packs i*4 into the top byte and i*3 into the next, with 0x4080 below: pixel 10 is
    // 0x281E4080, and at i = 63 the products (252 and 189) still fit a byte.
    std::vector<uint32_t> px(8 * 8);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 4) << 24 | uint32_t(i * 3) << 16 | 0x4080;
    uint16_t tables = art.DefineJpeg(8, 8, px, Movie::JpegTag::Bits, 50);
    uint16_t alpha = art.DefineJpeg(8, 8, px, Movie::JpegTag::Jpeg3, 50);
    Shape as;
    as.Rect(0, 0, 20, 20, as.BitmapFill(tables, Matrix::Scale(2, 2), false, true));
    as.Rect(20, 0, 20, 20, as.BitmapFill(alpha, Matrix::Rotate(30, 20, 0), true, true));
    Shape::LineOptions miter;
    miter.join = Shape::Join::Miter;
    miter.startCap = Shape::Cap::Square;
    miter.endCap = Shape::Cap::None;
    // The stroke is filled with a reflected gradient rather than a colour, with a miter join, a
    // square start cap and no end cap.
    miter.fill = as.Gradient(true, {{0, {255, 0, 0}}, {255, {0, 0, 255}}}, Shape::GradientBox(0, 0, 40, 40),
                             Shape::Spread::Reflect, true, 0.5);
    as.Line(as.LineStyle(4, {0, 0, 0}, miter)).MoveTo(2, 30).LineTo(20, 22).LineTo(38, 30);
    as.nonZeroWinding = true;
    art.Place(1, art.DefineShape(as, 4));
    Shape from, to;
    from.Rect(0, 0, 10, 10,
              from.LinearGradient({{0, {255, 0, 0}}, {255, {0, 255, 0}}}, Shape::GradientBox(0, 0, 10, 10)),
              from.LineStyle(1, {0, 0, 0}));
    to.Rect(20, 20, 20, 16,
            to.LinearGradient({{0, {0, 0, 255}}, {255, {255, 255, 0}}}, Shape::GradientBox(20, 20, 20, 16)),
            to.LineStyle(3, {0, 0, 255}));
    // Both morphs come from the same pair of shapes and differ only in the numeric arguments to
    // DefineMorphShape and PlaceMorph.
    art.PlaceMorph(2, art.DefineMorphShape(from, to, 1), 20000);
    art.PlaceMorph(3, art.DefineMorphShape(from, to, 2), 40000);
    Filter shadow{Filter::DropShadow, {0, 0, 0, 128}, 3, 3, 45, 4};
    Filter matrix{Filter::ColorMatrix};
    // Read as the usual 4x5 colour matrix, the rows take red from green and green from red, and
    // leave blue and alpha as they are.
    matrix.matrix = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    art.PlaceWithEffects(4, art.DefineShape(from), Matrix::Translate(8, 8), {shadow, matrix, {Filter::Glow}}, 3);
    art.ShowFrame();
    Write(dir + "/art.swf", art.Bytes(false));

    // The library classes: UTF-8 strings, XML, SharedObject, Selection, Date
    // setters, the drawing API, loadVariables into a clip, a noScale stage.
    Movie lib(48, 40, 12, 8);
    Timeline empty;
    empty.ShowFrame();
    // An empty clip named "kid" whose handler traces v; the GetURL2 at the end of the script loads
    // "vars.txt" into it.
    lib.PlaceWithEvents(1, lib.DefineSprite(empty), {}, "kid", {{1u << 8, "Push \"v\"\nGetVariable\nTrace"}});
    // swf_fuzz's OnReadText reports success only for URLs of even length; "data.xml" and
    // "vars.txt" both have 8 characters, so both loads get its text, which starts with v=1. By
    // CallMethod's pop order the calls here are substr(2), beginFill(0xFF0000), curveTo(0, 10, 20,
    // 30), lineTo(40, 40) and setUTCHours(40, 9), an hour count past 23. The noScale stage lets
    // swf_fuzz's second render size reach onResize.
    lib.Script(R"(
        Push 2, 1, "h\xC3\xA9llo \xF0\x9F\x98\x80"
        Push "substr"
        CallMethod
        Push 0, "\xC3\xA9\xC3\xA8"
        Push "toUpperCase"
        CallMethod
        Add2
        Trace
        Push "<a k='1'><b>t&amp;</b><c/><!-- x --><![CDATA[y]]></a>", 1, "XML"
        NewObject
        Push "firstChild"
        GetMember
        Push "toString"
        CallMethod
        Trace
        Push "x", 0, "XML"
        NewObject
        SetVariable
        Push "data.xml", 1, "x"
        GetVariable
        Push "load"
        CallMethod
        Pop
        Push "prefs", 1, "SharedObject"
        GetVariable
        Push "getLocal"
        CallMethod
        Push "flush"
        CallMethod
        Pop
        Push "kid", 1, "Selection"
        GetVariable
        Push "setFocus"
        CallMethod
        Pop
        Push 9, 40, 2, 0, "Date"
        NewObject
        Push "setUTCHours"
        CallMethod
        Trace
        Push 0xFF0000, 1, "this"
        GetVariable
        Push "beginFill"
        CallMethod
        Pop
        Push 30, 20, 10, 0, 4, "this"
        GetVariable
        Push "curveTo"
        CallMethod
        Pop
        Push 40, 40, 2, "this"
        GetVariable
        Push "lineTo"
        CallMethod
        Pop
        Push "Stage"
        GetVariable
        Push "scaleMode", "noScale"
        SetMember
        Push "vars.txt", "kid"
        GetURL2 192
    )");
    lib.ShowFrame();
    Write(dir + "/library.swf", lib.Bytes(false));

    // PNG and GIF data in JPEG tags, the other filters, a button state with
    // a filter and a blend mode, PlaceObject3's later fields.
    Movie fx(48, 40, 12, 8);
    std::vector<uint8_t> rgba(8 * 8 * 4);
    // Bytes run i*5 mod 256, so byte 60 wraps to 44; EncodePng takes them as 8x8 RGBA.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 5);
    std::vector<uint8_t> png = axplayer::swfdump::EncodePng(rgba, 8, 8);
    // The tag body starts with the two-byte little-endian id 200, then the PNG; the shape below
    // fills from id 200.
    std::vector<uint8_t> body = {200, 0};
    body.insert(body.end(), png.begin(), png.end());
    fx.Tag(21, body);
    const uint8_t gif[] = {'G', 'I',  'F',  '8',  '9',  'a',  2, 0, 2, 0, 0x80, 0, 0, 0xff, 0,    0,    0,
                           0,   0xff, 0x21, 0xf9, 4,    1,    0, 0, 1, 0, 0x2c, 0, 0, 0,    0,    2,    0,
                           2,   0,    0x40, 2,    3,    0x44, 2, 5, 0, 0x3b};
    // Id 201, then four bytes holding the GIF's length, so the nine bytes appended after the GIF
    // lie beyond that length in tag 35.
    body = {201, 0, sizeof gif, 0, 0, 0};
    body.insert(body.end(), std::begin(gif), std::end(gif));
    body.insert(body.end(), {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    fx.Tag(35, body);
    Shape images;
    images.Rect(0, 0, 20, 20, images.BitmapFill(200, Matrix::Scale(2, 2), false, true));
    // The fills name these bitmaps only by the ids 200 and 201 written into the raw tags above.
    images.Rect(20, 0, 20, 20, images.BitmapFill(201, Matrix::Scale(4, 4), true, false));
    uint16_t imagesId = fx.DefineShape(images);
    Filter bevel{Filter::Bevel, {0, 0, 0}, 2, 2, 45, 2};
    bevel.inner = true;
    Filter gradientGlow{Filter::GradientGlow, {}, 4, 4, 30, 2};
    gradientGlow.gradient = {{0, {0, 0, 0, 0}}, {255, {0, 255, 0}}};
    // Copied from the glow so it shares that filter's gradient and numbers, then switched to a
    // gradient bevel drawn on top.
    Filter gradientBevel = gradientGlow;
    gradientBevel.kind = Filter::GradientBevel;
    gradientBevel.onTop = true;
    Filter sharpen{Filter::Convolution};
    // A 3x3 kernel whose weights sum to 1 (5 - 4), so a flat area keeps its colour.
    sharpen.matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    fx.PlaceWithEffects(1, imagesId, {}, {bevel, gradientGlow, gradientBevel, sharpen}, 4);
    // DefineButton2 id 202 showing the images shape with a blur and the
    // screen blend mode; a key condition and a last one to the end.
    fx.Tag(34, {202, 0, 1, 0x16, 0, 0x31, uint8_t(imagesId), 0, 1, 0, 0, 0, 1, 1, 0, 0, 4, 0, 0, 0, 2, 0, 0x10,
                4, 0, 7, 0, 4, 0x1a, 6, 7, 0, 0, 0, 8, 1, 7, 0});
    fx.Place(2, 202);
    // PlaceObject3: class name, visibility and background colour.
    fx.Tag(70, {0x06, 0x68, 3, 0, 'C', 0, uint8_t(imagesId), 0, 0, 0, 0x10, 0x20, 0x30, 0x40});
    fx.ShowFrame();
    Write(dir + "/effects.swf", fx.Bytes(false));

    // Fonts, static text, fields (HTML, input, device font) and sounds of
    // each format, started by the timeline.
    Movie tm(80, 60, 12, 8);
    Font font("Seed");
    // 'A' is one contour that ends where it starts, at (0, 0); the space has no contours.
    font.Glyph('A', {{{0, 0}, {300, -700}, {600, 0}, {0, 0}}}, 650).Glyph(' ', {}, 300);
    // The same font is defined twice, with the arguments 2 and 3; the static text uses the first,
    // the HTML field the second.
    uint16_t f2 = tm.DefineFont(font, 2), f3 = tm.DefineFont(font, 3);
    tm.Place(1, tm.DefineText({{f2, &font, 12, {255, 0, 0}, 2, 14, "A A"}}, Matrix::Rotate(10), 2));
    EditTextSpec html;
    // The commas sequence the assignments, and the chained = sets useOutlines, html, multiline and
    // wordWrap all to true.
    html.w = 70, html.h = 30, html.fontId = f3, html.useOutlines = html.html = html.multiline = html.wordWrap = true;
    html.text = "<textformat leftmargin='4' indent='-2' blockindent='3' leading='2'><p align='center'><b>A</b> "
                "<font color='#00ff00' size='20'>AA</font><br>A</p></textformat>";
    tm.Place(2, tm.DefineEditText(html));
    EditTextSpec input;
    input.y = 30, input.w = 70, input.h = 20, input.fontClass = "_sans", input.variable = "v", input.border = true;
    input.maxLength = 8;
    input.leftMarginPx = 3, input.rightMarginPx = 2, input.indentPx = 1, input.leadingPx = 1;
    // Named "in" so the script can reach it: its restrict keeps a-z except q and '-', which lets
    // through the 'a' that swf_fuzz types, and the selection set to (0, 2) is then replaced by
    // "xy".
    tm.Place(3, tm.DefineEditText(input), {}, "in");
    // The input field's restriction, focus, selection and scrolling from a script.
    tm.Script(R"(
        Push "in"
        GetVariable
        Push "restrict", "a-z^q\-"
        SetMember
        Push "in", 1, "Selection"
        GetVariable
        Push "setFocus"
        CallMethod
        Pop
        Push 2, 0, 2, "Selection"
        GetVariable
        Push "setSelection"
        CallMethod
        Pop
        Push "xy", 1, "in"
        GetVariable
        Push "replaceSel"
        CallMethod
        Pop
        Push "in"
        GetVariable
        Push "hscroll", 3
        SetMember
    )");
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 200; ++i) pcm.push_back(uint8_t(i * 7));
    tm.StartSound(tm.DefineSoundData(3, 22050, true, true, 50, pcm));
    tm.StartSound(tm.DefineSoundData(1, 11025, true, false, 100, {0x80, 0x12, 0x34, 0x56, 0x9a, 0xbc, 0xde}), 3);
    std::vector<uint8_t> mp3 = {0, 0, 0xFF, 0xFB, 0x90, 0xC0};
    // Zero-padded to 419 bytes: two zero bytes, then 417 that begin with the four given ones, the
    // same length as mp3Frame below.
    mp3.resize(2 + 417, 0);
    tm.StartSound(tm.DefineSoundData(2, 44100, true, false, 1152, mp3));
    tm.ShowFrame();
    tm.ShowFrame();
    Write(dir + "/text_sound.swf", tm.Bytes(false));

    // Stream sounds: MP3 frames cut between the root's blocks, ADPCM blocks in a sprite.
    Movie streams(20, 20, 12, 8);
    Timeline streamClip;
    streamClip.SoundStreamHead(1, 11025, true, false, 4, 1);
    // Each of the sprite's three frames carries one five-byte block.
    for (int f = 0; f < 3; ++f) streamClip.SoundStreamBlock({0x80, 0x12, 0x34, 0x56, 0x9a}).ShowFrame();
    streams.Place(1, streams.DefineSprite(streamClip));
    streams.SoundStreamHead(2, 44100, true, false, 576);
    std::vector<uint8_t> mp3Frame = {0xFF, 0xFB, 0x90, 0xC0};
    mp3Frame.resize(417, 0);
    for (int f = 0; f < 3; ++f) {
        // Read little-endian, 0x40 0x02 is 576, the count given to SoundStreamHead above.
        std::vector<uint8_t> block = {0x40, 0x02, 0, 0}; // sample count, seek samples
        // The slices [0, 139), [139, 278) and [278, 417) split the 417-byte frame exactly across
        // the three blocks.
        block.insert(block.end(), mp3Frame.begin() + f * 139, mp3Frame.begin() + (f + 1) * 139);
        streams.SoundStreamBlock(block).ShowFrame();
    }
    Write(dir + "/stream_sound.swf", streams.Bytes(false));
    return 0;
}
