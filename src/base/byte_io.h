/*
 * Loads and stores little-endian integers through raw pointers, and builds a reader and a writer
 * on them for binary records. ByteReader walks a borrowed span with one cursor, and every typed
 * read goes through Take, which checks the remaining length before advancing. ByteWriter appends
 * to a vector owned by the caller, which must outlive it.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace ax {

inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32(p)); }
// The low word comes first: the eight bytes are two little-endian 32-bit halves.
inline uint64_t LoadU64(const uint8_t* p) { return LoadU32(p) | uint64_t(LoadU32(p + 4)) << 32; }

inline void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void StoreI32(uint8_t* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }
inline void StoreU64(uint8_t* p, uint64_t v) {
    StoreU32(p, uint32_t(v));
    StoreU32(p + 4, uint32_t(v >> 32));
}

// A bounded little-endian reader over a byte view. Reading past the end throws
// with the caller's context in the message, so a parser never reads out of bounds.
class ByteReader {
public:
    // The span is borrowed, so its bytes must stay alive while the reader is used.
    ByteReader(std::span<const uint8_t> bytes, std::string context) : bytes_(bytes), context_(std::move(context)) {}

    size_t Position() const { return pos_; }
    size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    uint8_t U8() { return *Take(1); }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return uint16_t(p[0] | p[1] << 8);
    }
    uint32_t U32() { return LoadU32(Take(4)); }
    int32_t I32() { return LoadI32(Take(4)); }
    std::span<const uint8_t> Bytes(size_t n) { return {Take(n), n}; }
    void Skip(size_t n) { Take(n); }

private:
    // Comparing n with Remaining rather than pos_ + n with the size cannot overflow, so even a
    // huge length read from corrupt data is rejected; on failure pos_ is left unchanged.
    const uint8_t* Take(size_t n) {
        if (n > Remaining()) throw Error(context_ + ": unexpected end of data");
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const uint8_t> bytes_;
    std::string context_;
    size_t pos_ = 0;
};

// Appends little-endian values to a growing buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreU32(b, v);
        Bytes(b);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }

private:
    std::vector<uint8_t>& out_;
};

} // namespace ax
