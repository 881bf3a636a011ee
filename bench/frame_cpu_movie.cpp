// Writes the movies of the frame-pipeline benchmark: a 400 x 400 character
// at 24 frames a second whose arms swing through 24 frames, so that every
// frame repaints, or (still) the same character stopped on its first frame.
// Usage: frame_cpu_movie OUT.swf [still]
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "swfgen/swfgen.h"

namespace {

using namespace axplayer::swfgen;

constexpr double kFrameRate = 24;

// A body with a gradient, and two arms that swing through 24 frames.
std::vector<uint8_t> Character(bool still) {
    Movie m(400, 400, kFrameRate, 8);
    Shape body;
    int fill = body.RadialGradient({{0, {120, 220, 120}}, {255, {20, 110, 40}}}, Shape::GradientBox(80, 60, 240, 300));
    body.Ellipse(200, 210, 120, 150, fill, body.LineStyle(3, {10, 60, 20}));
    Shape arm;
    arm.Rect(0, -12, 110, 24, arm.SolidFill({30, 140, 60}));
    uint16_t bodyId = m.DefineShape(body), armId = m.DefineShape(arm);
    m.Place(1, bodyId);
    for (int frame = 0; frame < 24; ++frame) {
        double swing = 40 * std::sin(frame * 3.14159265 / 12);
        Matrix left = Matrix::Translate(100, 200) * Matrix::Rotate(180 + swing);
        Matrix right = Matrix::Translate(300, 200) * Matrix::Rotate(-swing);
        if (frame == 0) {
            m.Place(2, armId, left).Place(3, armId, right);
            if (still) m.Action(Actions().Stop());
        } else {
            m.Move(2, left).Move(3, right);
        }
        m.ShowFrame();
    }
    return m.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "still")) {
        std::fprintf(stderr, "usage: frame_cpu_movie OUT.swf [still]\n");
        return 2;
    }
    std::vector<uint8_t> swf = Character(argc == 3);
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(swf.data()), std::streamsize(swf.size()));
    return 0;
}
