// swfdump: prints a SWF file's header and tag list, and renders frame N to a
// PNG. A debugging aid, and the way real files are checked.
//
//   swfdump movie.swf                       header, tags, what was skipped
//   swfdump movie.swf --tags                       the same with the fields of place, button and shape tags
//   swfdump movie.swf --png out.png [--frame N] [--width W] [--height H] [--opaque]
//   swfdump movie.swf --png out.png --shape ID     one shape of the library, fitted
//   swfdump movie.swf --actions                    every action block, in assembler form
//   swfdump movie.swf --frames N --trace [--calls] plays N frames, prints each trace() line
//                                                  (problems, and the natives called, on stderr)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/bitmap_store.h"
#include "engine/movie_player.h"
#include "engine/player_diagnostics.h"
#include "frame_png.h"
#include "png_writer.h"
#include "script_run.h"
#include "tag_fields.h"
#include "render/shape_renderer.h"
#include "swf/swf_file.h"

using namespace axplayer;

namespace {

// Prints one line per tag: its offset, its name, its length and, for Define tags, the id from the
// first two body bytes (little-endian). With `fields`, the DescribeTagFields lines follow, then
// the tags inside each DefineSprite, indented four more.
void PrintTags(const SwfFile& file, const std::vector<Tag>& tags, int indent, bool fields) {
    for (const Tag& t : tags) {
        std::string name = TagName(t.code);
        std::string id;
        auto body = file.Body(t);
        // rfind with position 0 can only match at the start, so this is a prefix test on the tag
        // name.
        if (name.rfind("Define", 0) == 0 && body.size() >= 2) id = "  id " + std::to_string(body[0] | body[1] << 8);
        // "%*s" with an empty string pads by `indent` spaces.
        std::printf("%*s%8u  %-32s %u bytes%s\n", indent, "", t.offset, name.c_str(), t.length, id.c_str());
        if (fields) {
            std::string text = swfdump::DescribeTagFields(file, t);
            // Each '\n'-ended line of the description is printed 12 columns deeper than its tag
            // line.
            for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
                std::printf("%*s%s\n", indent + 12, "", text.substr(at, nl - at).c_str());
        }
        // Top-level tags sit at indent 2, so sprites at indents 2 and 6 are expanded and those at
        // 10 are not. Nested tags start four bytes into the sprite body.
        if (t.code == tag::DefineSprite && t.length >= 4 && indent < 8) {
            try {
                PrintTags(file, file.ReadTags(t.offset + 4, t.length - 4, "DefineSprite"), indent + 4, fields);
            } catch (const SwfError& e) {
                std::printf("%*s  (sprite tags unreadable: %s)\n", indent, "", e.what());
            }
        }
    }
}

// Status 2 marks a command-line error. Status 1 means an unreadable file or a failure, and 3 means
// problems in trace mode.
int Usage() {
    std::fprintf(stderr, "usage: swfdump FILE.swf [--png OUT.png] [--frame N | --shape ID] [--width W] [--height H] "
                         "[--opaque] [--quiet] [--tags] [--actions] [--frames N --trace [--calls]]\n");
    return 2;
}

// The renderer's premultiplied words become straight RGBA before encoding.
void WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
    swfdump::WriteFile(path, swfdump::EncodePng(swfdump::StraightRgba(pixels), w, h));
}

// Draws one library shape scaled to fit the image: shapes that no frame
// places (exported for scripts) can be looked at too.
void RenderShape(const MovieDef& def, int id, const std::string& png, int w, int h) {
    auto it = def.dictionary.find(uint16_t(id));
    if (it == def.dictionary.end() || !it->second.shape)
        throw std::runtime_error("no shape with id " + std::to_string(id));
    const ShapeDef& shape = *it->second.shape;
    const Rect& b = shape.bounds;
    // The shape is scaled to fit, with empty bounds counted as 1 twip. Bounds of 2000 x 1000 in
    // 256 x 256 give s = min(0.128, 0.256) = 0.128. The shape then spans 256 x 128, and the
    // translation below puts its top edge at y = 64, centred.
    double s = std::min(w / std::max(1.0, double(b.Width())), h / std::max(1.0, double(b.Height())));
    Matrix m{s, 0, 0, s, -b.xMin * s + (w - b.Width() * s) / 2, -b.yMin * s + (h - b.Height() * s) / 2};
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    ShapeRenderer renderer;
    // The BitmapStore gets its own copy of the movie's budget and supplies bitmap fills by id as
    // the renderer asks for them.
    MemoryBudget budget = def.budget;
    BitmapStore bitmaps(def, budget);
    renderer.bitmaps = [&bitmaps](uint16_t bid) { return bitmaps.Get(bid); };
    renderer.Draw(shape, m, ColorTransform{}, Surface{pixels.data(), w, h, w}, true);
    WritePng(png, pixels, w, h);
    for (const auto& p : bitmaps.TakeProblems()) std::printf("problem: %s\n", p.c_str());
    size_t painted = 0;
    // A pixel counts as painted when its alpha is nonzero.
    for (uint32_t p : pixels) painted += (p >> 24) != 0;
    std::printf("shape %d (%zu edges, %zu fills, %zu lines) rendered to %s (%dx%d, %zu painted pixels)\n", id,
                shape.edges.size(), shape.fills.size(), shape.lines.size(), png.c_str(), w, h, painted);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string path = argv[1], png;
    int frame = 0, width = 0, height = 0, shapeId = -1;
    bool opaque = false, quiet = false, fields = false, actions = false, trace = false, calls = false;
    uint32_t frames = 0;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the option's value. At the end of argv it returns nullptr, so an option that
        // takes a value but has none falls through to Usage.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // atoi yields 0 for text that is not a number. For --width and --height, 0 then means the
        // default size chosen below.
        if (a == "--png" && (v = next()))
            png = v;
        else if (a == "--frame" && (v = next()))
            frame = std::atoi(v);
        else if (a == "--shape" && (v = next()))
            shapeId = std::atoi(v);
        else if (a == "--width" && (v = next()))
            width = std::atoi(v);
        else if (a == "--height" && (v = next()))
            height = std::atoi(v);
        else if (a == "--opaque")
            opaque = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--tags")
            fields = true;
        else if (a == "--actions")
            actions = true;
        else if (a == "--trace")
            trace = true;
        else if (a == "--calls")
            calls = true;
        else if (a == "--frames" && (v = next()))
            frames = uint32_t(std::strtoul(v, nullptr, 10));
        else
            return Usage();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "swfdump: cannot open %s\n", path.c_str());
        return 1;
    }
    // Reads the whole file into memory. The extra parentheses make this a variable rather than a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        auto player = MoviePlayer::Load(bytes);
        const MovieDef& def = DefinitionOf(*player);
        // Trace mode returns before any header output. Without --frames it plays 1 frame, and it
        // exits with 3 when any problem was reported.
        if (trace) {
            // Only what the scripts trace, so the output compares with a
            // recording of the reference player's.
            return swfdump::RunAndTrace(*player, frames ? frames : 1, calls) ? 3 : 0;
        }
        const SwfHeader& h = def.file->Header();
        std::printf("%s version %d, %u bytes%s\n", h.compressed ? "CWS" : "FWS", h.version, h.fileLength,
                    h.compressed ? " (inflated)" : "");
        // Header rectangles are in twips, 20 to a pixel. The header's frame count is printed next
        // to the timeline's, and the two can differ.
        std::printf("frame %.2f x %.2f px at (%.2f, %.2f), %.2f fps, %u frames in header, %u on the timeline\n",
                    h.frame.Width() / 20.0, h.frame.Height() / 20.0, h.frame.xMin / 20.0, h.frame.yMin / 20.0,
                    h.frameRate, h.frameCount, player->Info().frameCount);
        std::printf("background #%06x, %zu characters\n", player->Info().backgroundRgb, def.dictionary.size());
        if (!quiet) {
            std::printf("tags:\n");
            PrintTags(*def.file, def.file->Tags(), 2, fields);
        }
        if (actions) swfdump::PrintScripts(*def.file);
        // --shape wins over --frame when both are given, and shapes default to 256 x 256.
        if (!png.empty() && shapeId >= 0) {
            RenderShape(def, shapeId, png, width ? width : 256, height ? height : 256);
        } else if (!png.empty()) {
            // Without --width or --height, the stage size is used in whole pixels, at least 1.
            int w = width ? width : std::max(1, int(h.frame.Width() / 20));
            int hgt = height ? height : std::max(1, int(h.frame.Height() / 20));
            // The same 8192 limit that DecodePng enforces.
            if (w > 8192 || hgt > 8192) throw std::runtime_error("image too large");
            std::vector<uint32_t> pixels = swfdump::RenderFrame(*player, frame, w, hgt, opaque);
            WritePng(png, pixels, w, hgt);
            size_t painted = 0;
            for (uint32_t p : pixels) painted += (p >> 24) != 0;
            // Prints the player's own frame number after drawing, not the number requested.
            std::printf("frame %u rendered to %s (%dx%d, %zu painted pixels)\n", player->CurrentFrame(), png.c_str(), w,
                        hgt, painted);
        }
        PlayerDiagnostics d = Diagnose(*player);
        if (!d.skippedTags.empty()) {
            std::printf("not played:");
            // Each kind of skipped tag, with its count.
            for (auto& [code, n] : d.skippedTags) std::printf(" %s x%d;", TagName(code).c_str(), n);
            std::printf("\n");
        }
        for (auto& p : d.problems) std::printf("problem: %s\n", p.c_str());
    } catch (const std::exception& e) {
        // Any exception from loading, dumping or rendering ends the run with status 1.
        std::fprintf(stderr, "swfdump: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    return 0;
}
