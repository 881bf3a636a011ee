/*
 * Implements the native DeviceCanvas with fontconfig and FreeType. Faces are matched through
 * fontconfig by family, weight and slant, opened once per name and style and cached, with their
 * size set again on each use. Measure reports per-character advances and line metrics; DrawText
 * renders glyphs into a CoverageMask sized to the text and passes it to CompositeMask. Hairlines
 * return false so the rasterizer draws them.
 */
#include "render/freetype_canvas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>

namespace axplayer {

namespace {

// The generic device font names, as fontconfig families.
std::string Family(const std::string& face) {
    // The generic names map to fontconfig's generic families; an empty face counts as "_sans".
    if (face == "_sans" || face.empty()) return "sans-serif";
    if (face == "_serif") return "serif";
    if (face == "_typewriter") return "monospace";
    return face;
}

class FreeTypeCanvas final : public DeviceCanvas {
public:
    FreeTypeCanvas(FT_Library library, FcConfig* config) : library_(library), config_(config) {}
    ~FreeTypeCanvas() override {
        // Faces are released before the library they came from, then the fontconfig configuration.
        for (auto& [key, face] : faces_)
            if (face) FT_Done_Face(face);
        FT_Done_FreeType(library_);
        FcConfigDestroy(config_);
    }

    TextMetrics Measure(const DeviceFont& font, std::u32string_view text) override {
        TextMetrics m;
        FT_Face face = Face(font);
        if (!face) return m;
        for (char32_t c : text) {
            // A glyph that fails to load adds a 0 advance, keeping one advance per character.
            bool loaded = FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0;
            m.advances.push_back(loaded ? face->glyph->advance.x / 64.0 : 0);
        }
        m.ascent = face->size->metrics.ascender / 64.0;
        // FreeType's metrics are 26.6 fixed point, hence /64; its descender is negative below the
        // baseline and is negated to a depth.
        m.descent = -face->size->metrics.descender / 64.0;
        return m;
    }

    bool DrawText(const DeviceFont& font, std::u32string_view text, double x, double y, Rgba color,
                  const Surface& surface) override {
        CoverageMask mask;
        if (!Cover(font, text, x, y, surface.width, surface.height, mask)) return false;
        CompositeMask(mask, color, surface);
        return true;
    }

    bool DrawHairline(std::span<const Point>, Rgba, const Surface&) override { return false; }

private:
    // The text's coverage, white on black as FreeType renders it.
    bool Cover(const DeviceFont& font, std::u32string_view text, double x, double y, int width, int height,
               CoverageMask& out) {
        FT_Face face = Face(font);
        if (!face) return false;
        double ascent = face->size->metrics.ascender / 64.0, descent = -face->size->metrics.descender / 64.0;
        double advance = 0;
        for (char32_t c : text)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x / 64.0;
        // The box has a 2-pixel margin left and above, 6 extra pixels of width and 4 of height,
        // cut at the surface's right and bottom; parts left of or above the surface are clipped by
        // CompositeMask.
        out.left = int(std::floor(x)) - 2;
        out.top = int(std::floor(y - ascent)) - 2;
        out.width = std::clamp(int(std::ceil(advance)) + 6, 0, std::max(0, width - out.left));
        out.height = std::clamp(int(std::ceil(ascent + descent)) + 4, 0, std::max(0, height - out.top));
        if (out.width <= 0 || out.height <= 0) return false;
        out.cover.assign(size_t(out.width) * out.height, 0);
        double pen = x;
        for (char32_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face->glyph;
            // The pen is rounded per glyph, and the bitmap offsets place the glyph against the
            // baseline at y.
            int gx = int(std::lround(pen)) + g->bitmap_left - out.left;
            int gy = int(std::lround(y)) - g->bitmap_top - out.top;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int px = gx + int(col), py = gy + int(row);
                    if (px < 0 || py < 0 || px >= out.width || py >= out.height) continue;
                    uint8_t v = g->bitmap.buffer[ptrdiff_t(row) * g->bitmap.pitch + col];
                    uint8_t& dst = out.cover[size_t(py) * out.width + size_t(px)];
                    // Overlapping glyphs keep the higher coverage instead of adding.
                    dst = std::max(dst, v);
                }
            pen += g->advance.x / 64.0;
        }
        return true;
    }

    FT_Face Face(const DeviceFont& font) {
        // Size is not in the key, so it is set on every lookup; a face that fails to open is
        // cached as null and not retried.
        std::string key = font.face + (font.bold ? "/b" : "") + (font.italic ? "/i" : "");
        auto it = faces_.find(key);
        if (it == faces_.end()) it = faces_.emplace(key, Open(font)).first;
        FT_Face face = it->second;
        // At 72 dpi a size in points equals pixels; the size is clamped to 1..2000.
        if (face) FT_Set_Char_Size(face, 0, FT_F26Dot6(std::clamp(font.pixelSize, 1.0, 2000.0) * 64), 72, 72);
        return face;
    }

    FT_Face Open(const DeviceFont& font) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family(font.face).c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // FC_INDEX picks the face within a collection file; it stays 0 when absent.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
        }
        if (match) FcPatternDestroy(match);
        return face;
    }

    FT_Library library_;
    FcConfig* config_;
    std::map<std::string, FT_Face> faces_;
};

} // namespace

std::shared_ptr<DeviceCanvas> MakeFreeTypeCanvas() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        // The library is released when fontconfig fails, so a null return holds nothing.
        FT_Done_FreeType(library);
        return nullptr;
    }
    return std::make_shared<FreeTypeCanvas>(library, config);
}

} // namespace axplayer
