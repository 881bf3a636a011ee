/*
 * Lays out a session in binary: each file's fixed-size header is followed by its data, and one
 * trailer closes the session. Both record types start with the first magic, carry at a fixed
 * offset a checksum of all bytes before it, and follow it with the second magic. The parsers
 * reject any record whose magics or checksum do not match; the serializers zero the record, fill
 * its fields and seal it. SessionWriter appends headers and data, deflates large files, and
 * refuses anything that would pass int32 limits.
 */
#include "payload/session_format.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "base/ansi_text.h"
#include "base/byte_io.h"
#include "base/error.h"

namespace ax {
namespace {

// Offsets of each record's checksum; the second magic sits 4 bytes after it.
constexpr size_t kTrailerChecksumAt = 212;
constexpr size_t kHeaderChecksumAt = 788;

bool HasMagicsAndChecksum(std::span<const uint8_t> record, size_t checksumAt) {
    // The checksum covers bytes 0 up to checksumAt, the first magic included.
    return LoadU32(record.data()) == kSessionMagic1 && LoadU32(record.data() + checksumAt + 4) == kSessionMagic2 &&
           LoadU32(record.data() + checksumAt) == SessionChecksum(record.first(checksumAt));
}

void Seal(std::span<uint8_t> record, size_t checksumAt) {
    // The first magic is stored before the checksum is computed, because the checksum covers it.
    StoreU32(record.data(), kSessionMagic1);
    StoreU32(record.data() + checksumAt, SessionChecksum(record.first(checksumAt)));
    StoreU32(record.data() + checksumAt + 4, kSessionMagic2);
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> data) {
    // compressBound gives the worst-case output size, and the buffer is then cut down to the bytes
    // actually produced.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Error("Compression failed");
    out.resize(size);
    return out;
}

} // namespace

uint32_t SessionChecksum(std::span<const uint8_t> bytes) {
    uint32_t acc = 0;
    // Wraps modulo 2^32. For example, bytes {1, 2} give 1*3+2 = 5, and an empty span gives 0.
    for (uint8_t b : bytes) acc = acc * 3 + b;
    return acc;
}

std::optional<SessionTrailer> ParseTrailer(std::span<const uint8_t, kTrailerSize> bytes) {
    if (!HasMagicsAndChecksum(bytes, kTrailerChecksumAt)) return std::nullopt;
    const uint8_t* p = bytes.data();
    SessionTrailer t;
    // These offsets must match SerializeTrailer exactly; a change in one needs the same change in
    // the other.
    t.sessionStart = LoadI32(p + 4);
    t.reserved8 = LoadI32(p + 8);
    t.fileCount = LoadI32(p + 12);
    t.reserved16 = LoadI32(p + 16);
    t.totalBytes = LoadI32(p + 20);
    t.builderText = ReadShortString(bytes.subspan(24, 64));
    t.name = ReadShortString(bytes.subspan(88, 64));
    return t;
}

std::optional<SessionFileHeader> ParseFileHeader(std::span<const uint8_t, kFileHeaderSize> bytes) {
    if (!HasMagicsAndChecksum(bytes, kHeaderChecksumAt)) return std::nullopt;
    const uint8_t* p = bytes.data();
    SessionFileHeader h;
    // Three 256-byte strings at 4, 260 and 516 are followed by the sizes at 772 and 776 and 8
    // bytes of time at 780. The time ends exactly at the checksum offset, 788.
    h.fileName = ReadShortString(bytes.subspan(4, 256));
    h.directory = ReadShortString(bytes.subspan(260, 256));
    h.tag = ReadShortString(bytes.subspan(516, 256));
    h.unpackedSize = LoadI32(p + 772);
    h.storedSize = LoadI32(p + 776);
    h.lastWriteTime = LoadU64(p + 780);
    return h;
}

void SerializeTrailer(const SessionTrailer& t, std::span<uint8_t, kTrailerSize> out) {
    // Zero-filling makes unused string bytes and gaps predictable, so the same fields always give
    // the same checksum.
    std::fill(out.begin(), out.end(), uint8_t(0));
    uint8_t* p = out.data();
    StoreI32(p + 4, t.sessionStart);
    StoreI32(p + 8, t.reserved8);
    StoreI32(p + 12, t.fileCount);
    StoreI32(p + 16, t.reserved16);
    StoreI32(p + 20, t.totalBytes);
    WriteShortString(out.subspan(24, 64), t.builderText);
    WriteShortString(out.subspan(88, 64), t.name);
    Seal(out, kTrailerChecksumAt);
}

void SerializeFileHeader(const SessionFileHeader& h, std::span<uint8_t, kFileHeaderSize> out) {
    std::fill(out.begin(), out.end(), uint8_t(0));
    uint8_t* p = out.data();
    WriteShortString(out.subspan(4, 256), h.fileName);
    WriteShortString(out.subspan(260, 256), h.directory);
    WriteShortString(out.subspan(516, 256), h.tag);
    StoreI32(p + 772, h.unpackedSize);
    StoreI32(p + 776, h.storedSize);
    StoreU64(p + 780, h.lastWriteTime);
    Seal(out, kHeaderChecksumAt);
}

SessionWriter::SessionWriter(WriteStream& out, int64_t sessionStart) : out_(out), sessionStart_(sessionStart) {
    // The trailer stores the start as int32, so it must fit.
    if (sessionStart < 0 || sessionStart > std::numeric_limits<int32_t>::max())
        throw Error("A session must start within the first 2 GiB of the file");
}

void SessionWriter::Put(std::span<const uint8_t> bytes) {
    out_.Write(bytes);
    written_ += int64_t(bytes.size());
}

void SessionWriter::AddFile(SessionFileHeader entry, std::span<const uint8_t> data) {
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    if (data.size() > size_t(kMax)) throw Error("File \"" + entry.fileName + "\" is larger than 2 GiB");
    entry.unpackedSize = int32_t(data.size());
    std::vector<uint8_t> packed;
    std::span<const uint8_t> stored = data;
    // Files above kMaxRawFileSize are stored deflated, with storedSize set to the compressed
    // length; smaller files are stored as they are.
    if (entry.unpackedSize > kMaxRawFileSize) {
        packed = Deflate(data);
        stored = packed;
    }
    entry.storedSize = int32_t(stored.size());
    // The sum is taken in int64, so it cannot overflow. It checks that the session's end, counting
    // this file and the trailer, and the running unpacked total both stay within int32. The check
    // runs before any write, so a rejected file leaves the stream untouched.
    if (sessionStart_ + written_ + int64_t(kFileHeaderSize) + entry.storedSize + int64_t(kTrailerSize) > kMax ||
        totalBytes_ + entry.unpackedSize > kMax)
        throw Error("The session would be larger than 2 GiB");
    std::array<uint8_t, kFileHeaderSize> header;
    SerializeFileHeader(entry, header);
    Put(header);
    Put(stored);
    ++fileCount_;
    totalBytes_ += entry.unpackedSize;
}

void SessionWriter::Finish(std::string_view sessionName, std::string_view builderText) {
    SessionTrailer t;
    // Both casts fit: the constructor bounds the start, and AddFile bounds the total.
    t.sessionStart = int32_t(sessionStart_);
    t.fileCount = fileCount_;
    t.totalBytes = int32_t(totalBytes_);
    t.name = std::string(sessionName);
    t.builderText = std::string(builderText);
    t.reserved8 = int32_t(written_); // bytes of headers and data, for the builder's own listing
    std::array<uint8_t, kTrailerSize> trailer;
    SerializeTrailer(t, trailer);
    // The trailer is written last, after every file added so far.
    Put(trailer);
}

} // namespace ax
