#pragma once
// The byte format of a session appended to the runtime's executable: packed
// files, each a 796-byte header and its stored data, then a 220-byte trailer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/streams.h"

namespace ax {

inline constexpr uint32_t kSessionMagic1 = 0x6a4a61a3;
inline constexpr uint32_t kSessionMagic2 = 0x8cf9bf0d;
inline constexpr size_t kTrailerSize = 220;
inline constexpr size_t kFileHeaderSize = 796;
// Files up to this many bytes are stored raw, larger ones as one zlib stream.
inline constexpr int32_t kMaxRawFileSize = 108;
inline constexpr char kRuntimeSessionName[] = "DazEvude";

// acc = acc * 3 + byte over the bytes, modulo 2^32.
uint32_t SessionChecksum(std::span<const uint8_t> bytes);

struct SessionTrailer {
    int32_t sessionStart = 0;
    int32_t fileCount = 0;
    int32_t totalBytes = 0;
    std::string name;
    // Written by the builder, never read back by the runtime.
    int32_t reserved8 = 0;
    int32_t reserved16 = 0;
    std::string builderText;
};

struct SessionFileHeader {
    std::string fileName;
    std::string directory;
    std::string tag;
    int32_t unpackedSize = 0;
    int32_t storedSize = 0;
    uint64_t lastWriteTime = 0; // FILETIME
};

// Both return nothing unless both magics are in place and the checksum matches.
std::optional<SessionTrailer> ParseTrailer(std::span<const uint8_t, kTrailerSize> bytes);
std::optional<SessionFileHeader> ParseFileHeader(std::span<const uint8_t, kFileHeaderSize> bytes);

// Throw ax::Error when a text does not fit its field.
void SerializeTrailer(const SessionTrailer& trailer, std::span<uint8_t, kTrailerSize> out);
void SerializeFileHeader(const SessionFileHeader& header, std::span<uint8_t, kFileHeaderSize> out);

// Writes one session to a stream that continues a file at `sessionStart`
// (the size of the executable it is appended to).
class SessionWriter {
public:
    SessionWriter(WriteStream& out, int64_t sessionStart);

    // `entry`'s sizes are filled in from the data.
    void AddFile(SessionFileHeader entry, std::span<const uint8_t> data);
    // Writes the trailer; the writer must not be used afterwards.
    void Finish(std::string_view sessionName, std::string_view builderText = "AX Engine");

    int64_t BytesWritten() const { return written_; }

private:
    void Put(std::span<const uint8_t> bytes);

    WriteStream& out_;
    int64_t sessionStart_;
    int64_t written_ = 0;
    int32_t fileCount_ = 0;
    int64_t totalBytes_ = 0;
};

} // namespace ax
