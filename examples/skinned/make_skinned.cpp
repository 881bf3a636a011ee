// Writes the skinned example's movie and skin: make_skinned OUTDIR
// (OUTDIR/skinned.swf and OUTDIR/frame.bsk).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/error.h"
#include "skin/skin_file.h"
#include "swfgen/swfgen.h"

namespace {

using axplayer::swfgen::Color;
using axplayer::swfgen::Movie;
using axplayer::swfgen::Shape;

constexpr uint32_t kKey = 0xFF00FF; // the transparent colour, cut out of the window

// A landscape under a sun that rises and sets.
std::vector<uint8_t> SkinnedMovie() {
    Movie m(360, 270, 12, 8);
    m.Background({150, 200, 240});
    Shape sun, hill, field;
    sun.Circle(0, 0, 30, sun.SolidFill({250, 210, 60}));
    hill.Ellipse(120, 280, 200, 110, hill.SolidFill({70, 150, 70}));
    field.Ellipse(300, 300, 220, 90, field.SolidFill({110, 180, 80}));
    const uint16_t sunId = m.DefineShape(sun), hillId = m.DefineShape(hill), fieldId = m.DefineShape(field);
    constexpr int kFrames = 48;
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kFrames;
        axplayer::swfgen::Matrix at;
        at.tx = 40 + 280 * t;
        at.ty = 200 - 150 * std::sin(t * 3.14159265);
        if (i == 0) {
            m.Place(1, sunId, at);
            m.Place(2, hillId);
            m.Place(3, fieldId);
        } else {
            m.Move(1, at);
        }
        m.ShowFrame();
    }
    return m.Bytes();
}

// A shade of the frame's blue: lighter towards the outside of the window.
uint32_t Shade(int step, int steps) {
    const int v = 60 + 120 * (steps - step) / steps;
    return uint32_t(v / 3) << 16 | uint32_t(v / 2) << 8 | uint32_t(v);
}

// A corner piece: rows or columns shaded like its edge, and the outer corner
// rounded off with the transparent colour.
ax::SkinImage Corner(int width, int height, bool top) {
    ax::SkinImage image = ax::SkinImage::Filled(width, height, 0);
    constexpr int kRadius = 12;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int fromEdge = top ? y : height - 1 - y;
            image.At(x, y) = x < 20 ? Shade(x, 20) : Shade(fromEdge, height);
            const int dx = kRadius - x, dy = kRadius - fromEdge;
            if (dx > 0 && dy > 0 && dx * dx + dy * dy > kRadius * kRadius) image.At(x, y) = kKey;
        }
    return image;
}

ax::SkinImage Edge(int width, int height, bool vertical, bool flip) {
    ax::SkinImage image = ax::SkinImage::Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int along = vertical ? x : (flip ? height - 1 - y : y);
            image.At(x, y) = Shade(along, vertical ? width : height);
        }
    return image;
}

// The close button in red with a white cross; darker pressed, lighter hovered.
ax::SkinImage CloseButton(uint32_t face) {
    ax::SkinImage image = ax::SkinImage::Filled(16, 14, face);
    for (int i = 0; i < 8; ++i) {
        image.At(4 + i, 3 + i) = image.At(5 + i, 3 + i) = 0xFFFFFF;
        image.At(11 - i, 3 + i) = image.At(12 - i, 3 + i) = 0xFFFFFF;
    }
    return image;
}

std::vector<uint8_t> SkinnedFrame() {
    ax::BorderScheme frame;
    frame.pictures[ax::kFrameCornerTop] = Corner(60, 40, true);
    frame.pictures[ax::kFrameEdgeTop] = Edge(8, 40, false, false);
    frame.pictures[ax::kFrameCornerBottom] = Corner(60, 20, false);
    frame.pictures[ax::kFrameEdgeBottom] = Edge(8, 20, false, true);
    frame.pictures[ax::kFrameEdgeSide] = Edge(20, 8, true, false);
    frame.TransparentColor = 0x00FF00FF; // the key in the record's 0x00BBGGRR order
    frame.Transparent = true;
    std::array<std::optional<ax::ButtonPictureData>, ax::kButtonSlotCount> buttons;
    const std::pair<int, uint32_t> close[] = {{6, 0xC03030}, {7, 0x802020}, {11, 0xE05050}};
    for (const auto& [slot, face] : close)
        buttons[size_t(slot)] = ax::ButtonPictureData{ax::kBitmapClass, ax::EncodeBmp(CloseButton(face))};
    std::vector<uint8_t> bytes = ax::WriteSkinFile(ax::WriteBorderScheme(frame), buttons);
    ax::ValidateSkin(bytes, ax::kSkinFileExtension); // what axpack will ask of it
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skinned OUTDIR\n");
        return 2;
    }
    try {
        const std::string dir = argv[1];
        return WriteBytes(dir + "/skinned.swf", SkinnedMovie()) && WriteBytes(dir + "/frame.bsk", SkinnedFrame()) ? 0
                                                                                                                  : 1;
    } catch (const ax::Error& e) {
        std::fprintf(stderr, "make_skinned: %s\n", e.what());
        return 1;
    }
}
