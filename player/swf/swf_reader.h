#pragma once
// Bounded readers over SWF bytes. A reader is a short-lived view of one tag's
// body: every read is checked against that slice, so a lying length can never
// reach the next tag, and every failure names the tag it happened in.
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace axplayer {

class SwfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    // `where` names the tag (or header) for error messages; `baseOffset` is the
    // slice's position in the file, for the same purpose.
    ByteReader(std::span<const uint8_t> data, std::string where, size_t baseOffset = 0)
        : data_(data), where_(std::move(where)), base_(baseOffset) {}

    size_t Pos() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    const std::string& Where() const { return where_; }

    [[noreturn]] void Fail(const std::string& what) const {
        throw SwfError(where_ + " at file offset " + std::to_string(base_ + pos_) + ": " + what);
    }

    uint8_t U8() {
        Align();
        Need(1);
        return data_[pos_++];
    }
    uint16_t U16() {
        Align();
        Need(2);
        uint16_t v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        Align();
        Need(4);
        const uint8_t* p = data_.data() + pos_;
        pos_ += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float F32() {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // AVM1 doubles are stored as two little-endian words, high word first.
    double ActionDouble() {
        uint64_t hi = U32();
        uint64_t lo = U32();
        uint64_t bits = hi << 32 | lo;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::span<const uint8_t> Bytes(size_t n) {
        Align();
        Need(n);
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::span<const uint8_t> Rest() { return Bytes(Remaining()); }
    void Skip(size_t n) { Bytes(n); }
    // A zero-terminated string; a missing terminator is an error.
    std::string CString() {
        Align();
        for (size_t i = pos_; i < data_.size(); ++i) {
            if (data_[i] == 0) {
                std::string s(reinterpret_cast<const char*>(data_.data() + pos_), i - pos_);
                pos_ = i + 1;
                return s;
            }
        }
        Fail("string without terminator");
    }
    // A sub-reader over the next n bytes, consumed from this one.
    ByteReader Sub(size_t n, std::string where) {
        size_t at = base_ + pos_ + (bitCount_ ? 1 : 0);
        return ByteReader(Bytes(n), std::move(where), at);
    }

    // Bit fields, most significant bit first; any byte read re-aligns.
    uint32_t UB(int n) {
        if (n < 0 || n > 32) Fail("bit field of " + std::to_string(n) + " bits");
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bitCount_ == 0) {
                Need(1);
                bitBuf_ = data_[pos_++];
                bitCount_ = 8;
            }
            --bitCount_;
            v = (v << 1) | ((bitBuf_ >> bitCount_) & 1u);
        }
        return v;
    }
    int32_t SB(int n) {
        uint32_t v = UB(n);
        if (n > 0 && n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
        return static_cast<int32_t>(v);
    }
    double FB(int n) { return SB(n) / 65536.0; }
    bool Flag() { return UB(1) != 0; }
    void Align() { bitCount_ = 0; }

private:
    void Need(size_t n) const {
        if (n > data_.size() - pos_)
            Fail("read past the end (" + std::to_string(n) + " bytes wanted, " + std::to_string(data_.size() - pos_) +
                 " left)");
    }

    std::span<const uint8_t> data_;
    std::string where_;
    size_t base_ = 0;
    size_t pos_ = 0;
    uint32_t bitBuf_ = 0;
    int bitCount_ = 0;
};

} // namespace axplayer
