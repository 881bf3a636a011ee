/*
 * Encodes top-down RGBA bytes as a PNG with one IDAT and every row unfiltered, and writes byte
 * vectors to files. EncodePng builds the raw row stream and deflates it with zlib. It then wraps
 * IHDR, IDAT and IEND with Chunk, which frames each with its length and CRC.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace axplayer::swfdump {

namespace {

// Big-endian, most significant byte first.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, so it starts at `start`.
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    PutU32(out, uint32_t(crc));
}

} // namespace

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4)
        throw std::runtime_error("png: bad image size");
    std::vector<uint8_t> raw;
    // One filter byte plus width*4 pixel bytes per row.
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rgba.begin() + size_t(y) * width * 4, rgba.begin() + size_t(y + 1) * width * 4);
    }
    // compressBound reserves room for the worst case. zlen is then shrunk to what compress2 wrote,
    // at compression level 6.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("png: zlib failed");
    z.resize(zlen);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, uint32_t(width));
    PutU32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    size_t n = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Both fwrite's count and fclose's result are checked, because buffered data may fail to reach
    // the file only at close.
    bool ok = std::fclose(f) == 0 && n == bytes.size();
    if (!ok) throw std::runtime_error("cannot write " + path);
}

} // namespace axplayer::swfdump
