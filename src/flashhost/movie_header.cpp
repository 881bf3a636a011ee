/*
 * Reads a SWF header without a player. Signature, version and length come from the fixed first
 * eight bytes. For a 'C' movie, only a short prefix of the zlib body is inflated. A bit reader
 * then walks the variable-width frame rectangle, aligns to a byte, and reads the little-endian
 * rate and frame count. Each field is stored as soon as it is read, so a cut-off movie keeps every
 * field read before the break.
 */
#include "flashhost/movie_header.h"

#include <zlib.h>

#include <vector>

namespace ax {
namespace {

// Most significant bit first; past the end every read fails.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The read fails as soon as it passes the last byte, and the caller then stops.
    bool Read(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ / 8 >= bytes_.size()) return false;
            value = value << 1 | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
            ++pos_;
        }
        return true;
    }
    // This rounds up to a byte boundary: bit 13 becomes 16, and 16 stays 16.
    void Align() { pos_ = (pos_ + 7) / 8 * 8; }
    bool ReadLittle16(uint16_t& value) {
        uint32_t lo, hi;
        if (!Read(8, lo) || !Read(8, hi)) return false;
        value = uint16_t(lo | hi << 8);
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// The header needs at most 5 + 4 * 31 bits of rectangle and 9 more bytes.
constexpr size_t kHeaderBodyBytes = 64;

// Z_SYNC_FLUSH returns whatever output was produced without needing the rest of the stream. A
// damaged stream yields fewer bytes or none, and the bit reader then treats that as the end.
std::vector<uint8_t> InflatePrefix(std::span<const uint8_t> packed, size_t want) {
    std::vector<uint8_t> out(want);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    // Keeps only the bytes produced: with want 64 and 10 left in avail_out, 54 bytes remain.
    out.resize(want - z.avail_out);
    inflateEnd(&z);
    return out;
}

} // namespace

MovieHeader ReadMovieHeader(std::span<const uint8_t> movie) {
    MovieHeader h;
    if (movie.size() < 3 || (movie[0] != 'C' && movie[0] != 'F') || movie[1] != 'W' || movie[2] != 'S') return h;
    if (movie.size() < 4) return h;
    h.Version = movie[3];
    if (movie.size() < 8) return h;
    h.FileLength = uint32_t(movie[4]) | uint32_t(movie[5]) << 8 | uint32_t(movie[6]) << 16 | uint32_t(movie[7]) << 24;

    std::vector<uint8_t> inflated;
    std::span<const uint8_t> body = movie.subspan(8);
    if (movie[0] == 'C') {
        inflated = InflatePrefix(body, kHeaderBodyBytes);
        body = inflated;
    }
    BitReader bits(body);
    uint32_t n, xMin, xMax, yMin, yMax;
    // n is the width of each of the four coordinates, from 0 to 31 bits. With n = 15 the rectangle
    // takes 5 + 60 = 65 bits, and Align then moves to bit 72.
    if (!bits.Read(5, n) || !bits.Read(int(n), xMin)) return h;
    h.FrameXMin = int32_t(xMin);
    if (!bits.Read(int(n), xMax)) return h;
    h.FrameXMax = int32_t(xMax);
    if (!bits.Read(int(n), yMin)) return h;
    h.FrameYMin = int32_t(yMin);
    if (!bits.Read(int(n), yMax)) return h;
    h.FrameYMax = int32_t(yMax);
    bits.Align();
    if (!bits.ReadLittle16(h.FrameRateFixed) || !bits.ReadLittle16(h.FrameCount)) return h;
    uint32_t tag, rgb;
    // The colour is taken only when the next 16 bits, read as they lie, equal 0x4302. Otherwise
    // BackgroundColor stays 0.
    if (bits.Read(16, tag) && tag == 0x4302 && bits.Read(24, rgb)) h.BackgroundColor = rgb;
    return h;
}

float MovieFrameRate(const MovieHeader& header) {
    // The rate is 8.8 fixed point, so 0x1800 gives 24.0.
    return header.Version > 2 ? float(header.FrameRateFixed) / 256.0f : kDefaultFrameRate;
}

} // namespace ax
