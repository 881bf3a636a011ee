// The file layer: header, compression, tag framing and the errors that name
// the tag; shapes read back as swfgen wrote them.
#include <gtest/gtest.h>

#include "engine/movie_def.h"
#include "engine/movie_player.h"
#include "engine/player_diagnostics.h"
#include "swf/shape.h"
#include "swf/swf_file.h"
#include "swfgen/swfgen.h"
#include "test_support.h"

namespace axplayer {
namespace {

// A 320 by 240 stage at 24.5 fps in version 8 with two frames. This yields 6400 by 4800 twips, and
// the background 10, 20, 30 packs to 0x0a141e. It holds one red rectangle covering x 10 to 40 and
// y 20 to 60.
swfgen::Movie BoxMovie() {
    swfgen::Movie m(320, 240, 24.5, 8);
    m.Background({10, 20, 30});
    swfgen::Shape s;
    s.Rect(10, 20, 30, 40, s.SolidFill({255, 0, 0}));
    m.Place(1, m.DefineShape(s));
    m.ShowFrame();
    m.ShowFrame();
    return m;
}

TEST(SwfFile, HeaderReadsTheSameUncompressedAndCompressed) {
    for (bool compressed : {false, true}) {
        auto bytes = BoxMovie().Bytes(compressed);
        // The signature's first byte is 'C' for a zlib body and 'F' for a plain one.
        EXPECT_EQ(bytes[0], compressed ? 'C' : 'F');
        auto player = MoviePlayer::Load(bytes);
        const MovieInfo& info = player->Info();
        EXPECT_EQ(info.version, 8);
        EXPECT_EQ(info.xMaxTwips, 6400);
        EXPECT_EQ(info.yMaxTwips, 4800);
        EXPECT_DOUBLE_EQ(info.frameRate, 24.5);
        EXPECT_EQ(info.frameCount, 2u);
        EXPECT_EQ(info.backgroundRgb, 0x0a141eu);
        EXPECT_TRUE(Diagnose(*player).problems.empty());
    }
}

// The raw tag goes in before the only frame, so the tests below expect it to come first in the tag
// list.
std::vector<uint8_t> WithTag(uint16_t code, std::vector<uint8_t> body) {
    swfgen::Movie m(10, 10);
    m.Tag(code, body);
    m.ShowFrame();
    return m.Bytes();
}

TEST(SwfFile, BrokenFilesGiveErrorsThatNameTheProblem) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* mention;
    };
    // Ten bytes keep the eight-byte header and only two bytes of the compressed stream.
    auto truncatedCws = swfgen::Movie(10, 10).Bytes(true);
    truncatedCws.resize(10);
    auto badZlib = swfgen::Movie(10, 10).Bytes(false);
    // Relabelling a plain file as compressed sends its uncompressed body to zlib.
    badZlib[0] = 'C';
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"not swf", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a SWF"},
        {"lzma", {'Z', 'W', 'S', 13, 0, 0, 0, 0, 0, 0}, "LZMA"},
        {"header cut", {'F', 'W', 'S', 6, 20, 0, 0, 0, 0xff}, "SWF header"},
        {"zlib garbage", badZlib, "zlib"},
        {"cws truncated", truncatedCws, "CWS body"},
    };
    // A case passes only if Load throws SwfError with the expected text; a normal return counts as
    // a failure.
    for (const auto& c : cases) {
        try {
            MoviePlayer::Load(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SwfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// A file cut inside a tag (a download that stopped) plays what came before.
TEST(SwfFile, CutFilePlaysTheTagsBeforeTheCut) {
    for (bool compressed : {false, true}) {
        swfgen::Movie m = BoxMovie();
        // A 100-byte DefineShape3 body goes after both frames, so the rectangle and frame count
        // come before the cut.
        m.Tag(32, std::vector<uint8_t>(100, 0));
        auto bytes = m.Bytes(compressed);
        // Inside the last tag's body; of a compressed file, the stream's end.
        bytes.resize(bytes.size() - (compressed ? 6 : 60));
        auto player = MoviePlayer::Load(bytes);
        // The frame count still reads 2, because it comes from the intact header.
        EXPECT_EQ(player->Info().frameCount, 2u);
        auto problems = Diagnose(*player).problems;
        ASSERT_FALSE(problems.empty());
        std::string all;
        for (auto& p : problems) all += p + "\n";
        EXPECT_NE(all.find(compressed ? "truncated" : "DefineShape3 (32)"), std::string::npos) << all;
        test::Canvas c = test::Render(*player, 320, 240);
        // The rectangle still renders as opaque red.
        EXPECT_EQ(c.At(20, 30), 0xffff0000u);
    }
}

// Each 2-byte tag costs a 12-byte list entry: a file of nothing else ends
// its list at the budget instead of growing it to six times the file.
TEST(SwfFile, TagListStopsAtTheMemoryBudget) {
    swfgen::Movie m = BoxMovie();
    // Each empty tag is 2 bytes, so 400000 of them make about 800 KB of file. At 12 bytes per list
    // entry they would need about 4.8 MB, well past the 1 MB budget.
    for (int i = 0; i < 400000; ++i) m.Tag(200, {});
    auto bytes = m.Bytes(false);
    MemoryBudget budget(1 << 20);
    auto file = SwfFile::Parse(bytes, &budget);
    EXPECT_LT(file->Tags().size() * sizeof(Tag), size_t(1) << 20);
    // Parsing must keep tags up to the budget, not stop after the first few.
    EXPECT_GT(file->Tags().size(), 10000u);
    EXPECT_LE(budget.Used(), budget.Limit());
    EXPECT_NE(file->Warning().find("memory budget of 1 MB"), std::string::npos) << file->Warning();
}

TEST(SwfFile, DamagedTagBodyIsSkippedAndNamed) {
    // Load must not throw: the bad body is dropped, and exactly one problem names the tag by name
    // and code.
    auto player = MoviePlayer::Load(WithTag(32, {1, 0, 0xff}));
    auto d = Diagnose(*player);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_NE(d.problems[0].find("DefineShape3 (32)"), std::string::npos) << d.problems[0];
}

TEST(SwfFile, UnknownTagsAreKeptWithTheirBytes) {
    auto bytes = WithTag(200, {7, 8, 9});
    auto file = SwfFile::Parse(bytes);
    ASSERT_GE(file->Tags().size(), 1u);
    const Tag& t = file->Tags()[0];
    EXPECT_EQ(t.code, 200);
    // Body gives the tag's bytes exactly as written, here the three given.
    auto body = file->Body(t);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), (std::vector<uint8_t>{7, 8, 9}));
    auto player = MoviePlayer::Load(bytes);
    // The player counts the unread code 200 once under skippedTags.
    EXPECT_EQ(Diagnose(*player).skippedTags.at(200), 1);
}

TEST(Shape, ReadsBackWhatSwfgenWrote) {
    swfgen::Shape s;
    int red = s.SolidFill({255, 0, 0, 128});
    int grad = s.LinearGradient({{0, {0, 0, 0}}, {255, {255, 255, 255}}}, swfgen::Shape::GradientBox(0, 0, 10, 10));
    int line = s.LineStyle(2, {0, 0, 255});
    s.Rect(1, 2, 3, 4, red, line);
    s.Fill1(grad).MoveTo(100, 100).CurveTo(110, 100, 110, 110).LineTo(100, 100);
    for (int version = 1; version <= 4; ++version) {
        swfgen::Movie m(10, 10);
        // The shape is the first definition, so it gets id 1, as read back below.
        m.DefineShape(s, version);
        auto player = MoviePlayer::Load(m.Bytes());
        const ShapeDef& def = *DefinitionOf(*player).dictionary.at(1).shape;
        ASSERT_EQ(def.fills.size(), 2u);
        // Fill alpha survives only from version 3; earlier versions read the color back as opaque.
        EXPECT_EQ(def.fills[0].color, (Rgba{255, 0, 0, uint8_t(version >= 3 ? 128 : 255)}));
        EXPECT_EQ(def.fills[1].kind, FillStyle::Kind::Linear);
        ASSERT_EQ(def.fills[1].stops.size(), 2u);
        ASSERT_EQ(def.lines.size(), 1u);
        // 2 px is 40 twips.
        EXPECT_EQ(def.lines[0].width, 40);
        // The rectangle gives four edges, and the curve and its closing line give two more.
        ASSERT_EQ(def.edges.size(), 6u);
        const Edge& first = def.edges[0];
        // Edges are in twips: the rectangle's corner (1, 2) is (20, 40), and 1 + 3 px wide gives
        // x1 = 80.
        EXPECT_EQ(first.x0, 20);
        EXPECT_EQ(first.y0, 40);
        EXPECT_EQ(first.x1, 80);
        // Style indices are 1-based in definition order, so the red fill is 1 and the gradient 2.
        EXPECT_EQ(first.fill1, 1u);
        EXPECT_EQ(first.line, 1u);
        const Edge& curve = def.edges[4];
        EXPECT_TRUE(curve.curve);
        // The control point (110, 100) and end (110, 110) scale by 20 to 2200.
        EXPECT_EQ(curve.cx, 2200);
        EXPECT_EQ(curve.x1, 2200);
        EXPECT_EQ(curve.y1, 2200);
        EXPECT_EQ(curve.fill1, 2u);
        // Bounds include half the 40-twip line width, so the 20-twip left edge gives 0.
        EXPECT_EQ(def.bounds.xMin, 20 - 20);
    }
}

} // namespace
} // namespace axplayer
