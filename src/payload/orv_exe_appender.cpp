/*
 * Extracts files from sessions appended to an executable. FindSession locates a session by its
 * trailer, walking back from the end of the source through earlier sessions. ExtractFrom then
 * reads the session's file headers and data in order through one SourceReader. CopyFileData copies
 * each file raw or through an Inflater, into a new file or into a handler-supplied OutputStream.
 * The Current* fields, TotalDone and FileDone are set before each callback, so handlers see the
 * file being worked on, and any handler can stop the run through its abort flag.
 */
#include "payload/orv_exe_appender.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/delphi_math.h"
#include "base/error.h"
#include "base/file_system.h"
#include "payload/session_format.h"

namespace ax {
namespace {

constexpr size_t kBlockSize = 65536;
// Files at or below this offset cannot end a session: the program image is there.
constexpr int64_t kMinTrailerEnd = 128;

// Finds the last valid trailer ending at `end` or, with the backward scan,
// up to `maxGap` bytes (measured to the end of the source) before it.
// Reads the tail in large windows instead of one read per candidate.
std::optional<std::pair<int64_t, SessionTrailer>> FindTrailer(ByteSource& source, int64_t end, bool scan,
                                                              int64_t maxGap) {
    const int64_t fileSize = source.Size();
    std::vector<uint8_t> window;
    int64_t windowStart = 0;
    for (;;) {
        // With scan on, each failed candidate moves end back by one byte. Example: with a
        // 1,000,000-byte source and maxGap 4096, the ends tried run from 1,000,000 down to
        // 995,904. Once end is maxGap or more from the end of the source, only the exact candidate
        // is tried.
        int64_t start = end - int64_t(kTrailerSize);
        if (start >= 0) {
            // The window is refilled only when the candidate starts before it, so a scan costs one
            // read per window rather than one per byte.
            if (window.empty() || start < windowStart) {
                windowStart = std::max<int64_t>(0, end - int64_t(kBlockSize));
                window.resize(size_t(end - windowStart));
                window.resize(source.ReadAt(windowStart, window));
            }
            // A short read can leave the window smaller than asked, so the candidate must lie
            // wholly inside what was read.
            if (start - windowStart + int64_t(kTrailerSize) <= int64_t(window.size())) {
                std::span<const uint8_t, kTrailerSize> candidate(window.data() + (start - windowStart), kTrailerSize);
                if (auto trailer = ParseTrailer(candidate)) return std::make_pair(start, *trailer);
            }
        }
        if (!scan || !(end > kMinTrailerEnd && fileSize - end < maxGap)) return std::nullopt;
        --end;
    }
}

} // namespace

// Sequential, buffered reading of the source from a position.
class SourceReader {
public:
    explicit SourceReader(ByteSource& source) : source_(source), buffer_(kBlockSize) {}

    ByteSource& Source() { return source_; }
    // pos_ lies past all buffered bytes, so the logical position subtracts the ones not yet handed
    // out.
    int64_t Position() const { return pos_ - int64_t(end_ - next_); }
    void Seek(int64_t pos) {
        pos_ = pos;
        next_ = end_ = 0;
    }
    size_t Read(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (next_ == end_) {
                // This happens only with the buffer empty, so no buffered bytes are skipped; a
                // short result means the source ended.
                if (n - done >= buffer_.size()) { // large reads bypass the buffer
                    size_t got = source_.ReadAt(pos_, {out + done, n - done});
                    pos_ += int64_t(got);
                    return done + got;
                }
                end_ = source_.ReadAt(pos_, buffer_);
                next_ = 0;
                pos_ += int64_t(end_);
                if (end_ == 0) break;
            }
            size_t take = std::min(n - done, end_ - next_);
            std::copy_n(buffer_.data() + next_, take, out + done);
            next_ += take;
            done += take;
        }
        return done;
    }

private:
    ByteSource& source_;
    std::vector<uint8_t> buffer_;
    int64_t pos_ = 0; // source position of buffer_[end_]
    size_t next_ = 0;
    size_t end_ = 0;
};

namespace {

// Inflates one zlib stream that is limited to `storedSize` bytes of the source.
class Inflater {
public:
    Inflater(SourceReader& reader, int64_t storedSize) : reader_(reader), inputLeft_(storedSize) {
        if (inflateInit(&z_) != Z_OK) throw Error("Out of memory");
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Returns the bytes produced: fewer than asked when the stream ends or is damaged.
    size_t Read(uint8_t* out, size_t n) {
        z_.next_out = out;
        z_.avail_out = uInt(n);
        while (z_.avail_out > 0 && !finished_) {
            if (z_.avail_in == 0) {
                // Input is capped at inputLeft_, so the stream never draws on bytes past its
                // stored size.
                size_t want = size_t(std::min<int64_t>(inputLeft_, int64_t(input_.size())));
                size_t got = reader_.Read(input_.data(), want);
                inputLeft_ -= int64_t(got);
                z_.next_in = input_.data();
                z_.avail_in = uInt(got);
            }
            int rc = inflate(&z_, Z_NO_FLUSH);
            streamEnd_ = rc == Z_STREAM_END;
            // Reading finishes at the stream's end, on any error, or when zlib needs more input
            // and none is left; later calls produce nothing.
            if (streamEnd_ || (rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z_.avail_in == 0))
                finished_ = true;
        }
        return n - z_.avail_out;
    }

    // True when the stream ends here and its Adler-32 checksum holds, so
    // damage inside stored blocks is caught too.
    bool EndsCleanly() {
        uint8_t extra;
        // Asks for one byte more. Getting zero bytes together with Z_STREAM_END, which zlib
        // reports only after the Adler-32 check passes, means the stream ended exactly where the
        // data did.
        return Read(&extra, 1) == 0 && streamEnd_;
    }

private:
    SourceReader& reader_;
    int64_t inputLeft_;
    z_stream z_{};
    std::array<uint8_t, kBlockSize> input_{};
    bool finished_ = false;
    bool streamEnd_ = false;
};

} // namespace

bool TOrvExeAppender::DoProgress() {
    bool abort = false;
    if (OnProgress) OnProgress(*this, CurrentFileName, Percentage(TotalDone, TotalBytes), abort);
    return abort;
}

bool TOrvExeAppender::DoProgressFile() {
    bool abort = false;
    if (OnProgressFile) OnProgressFile(*this, CurrentFileName, MulDiv(100, FileDone, CurrentFileSize), abort);
    return abort;
}

void TOrvExeAppender::Extract(const std::string& sessionName) {
    if (sessionName.size() >= 64) throw Error("Session name too long");
    InputFile source(UseCurrentExeOnExtract ? CurrentExecutablePath() : ExeFile);
    ExtractFrom(source, sessionName);
}

SessionTrailer TOrvExeAppender::FindSession(ByteSource& source, const std::string& sessionName) {
    int64_t end = source.Size();
    for (;;) {
        auto found = FindTrailer(source, end, AdvancedSessionSearch, MaxSearchBytes);
        if (!found) throw Error("Session not found on extract from " + source.Path());
        auto& [trailerStart, trailer] = *found;
        if (trailer.name == sessionName) return trailer;
        // Step back to the session that ends where this one starts. A start
        // that does not lie before the trailer cannot lead anywhere earlier.
        if (trailer.sessionStart < 0 || trailer.sessionStart > trailerStart)
            throw Error("Session not found on extract from " + source.Path());
        // end strictly decreases, since sessionStart is at most trailerStart and trailerStart lies
        // before end, so the walk terminates. Example: with session A and then B, a search for A
        // finds B's trailer at the end, then A's trailer ending where B starts.
        end = trailer.sessionStart;
    }
}

void TOrvExeAppender::ExtractFrom(ByteSource& source, const std::string& sessionName) {
    if (sessionName.size() >= 64) throw Error("Session name too long");
    SessionTrailer trailer = FindSession(source, sessionName);
    SourceReader reader(source);
    reader.Seek(trailer.sessionStart);
    TotalBytes = trailer.totalBytes;
    // A session with zero total bytes extracts nothing, even if it lists files.
    if (TotalBytes == 0) return;
    TotalDone = 0;
    for (int32_t i = 0; i < trailer.fileCount; ++i)
        if (!ExtractFile(reader)) return;
}

bool TOrvExeAppender::ExtractFile(SourceReader& reader) {
    ByteSource& source = reader.Source();
    std::array<uint8_t, kFileHeaderSize> raw;
    std::optional<SessionFileHeader> header;
    if (reader.Read(raw.data(), raw.size()) == raw.size()) header = ParseFileHeader(raw);
    // Negative sizes cannot come from a builder; they would only misdirect the copy.
    if (!header || header->unpackedSize < 0 || header->storedSize < 0)
        throw Error("File prefix format error on extract from " + source.Path());

    CurrentFileName = header->fileName;
    CurrentDirectory = header->directory;
    CurrentFileSize = header->unpackedSize;
    CurrentTag = header->tag;
    CurrentFileTime = header->lastWriteTime;
    // OutputStream is cleared before the callbacks, so OnExtractFile can set it to redirect this
    // file's data; CopyFileData then writes there instead of creating a file.
    OutputStream = nullptr;
    if (DoProgress()) return false;

    bool ignore = false;
    std::string directory = ExtractPath.empty() ? CurrentDirectory : ExtractPath;
    if (OnExtractFile) OnExtractFile(*this, CurrentFileName, directory, ignore);
    // A delimiter is added unless the directory is empty or ends in a drive colon, a backslash or
    // kPathDelim.
    if (!directory.empty() && directory.back() != ':' && directory.back() != '\\' && directory.back() != kPathDelim)
        directory += kPathDelim;

    const int64_t dataStart = reader.Position();
    if (ignore) {
        // An ignored file is skipped by its stored size, yet it still counts in TotalDone.
        reader.Seek(dataStart + header->storedSize);
    } else if (!CopyFileData(reader, *header, directory)) {
        return false;
    }
    TotalDone += header->unpackedSize;
    return !DoProgress();
}

bool TOrvExeAppender::CopyFileData(SourceReader& reader, const SessionFileHeader& header,
                                   const std::string& directory) {
    const std::string path = directory + CurrentFileName;
    std::unique_ptr<OutputFile> created;
    WriteStream* out = OutputStream;
    if (!out) {
        created = std::make_unique<OutputFile>(path);
        out = created.get();
    }
    // Until the copy completes, a file this extractor created is removed on any exit.
    bool complete = false;
    // The guard is declared after created, so it runs first on exit while the file object still
    // exists. Every return before complete is set, and every exception, removes the partly written
    // file.
    struct RemoveIncomplete {
        std::unique_ptr<OutputFile>& file;
        bool& complete;
        ~RemoveIncomplete() {
            if (file && !complete) {
                file->Close();
                RemoveFile(file->Path());
            }
        }
    } guard{created, complete};

    FileDone = 0;
    if (DoProgressFile()) return false;

    const int64_t dataStart = reader.Position();
    const bool packed = header.unpackedSize > kMaxRawFileSize;
    std::optional<Inflater> inflater;
    if (packed) inflater.emplace(reader, header.storedSize);
    std::vector<uint8_t> block(std::min<size_t>(kBlockSize, size_t(header.unpackedSize)));
    bool stopped = false;
    // Example: 150,000 unpacked bytes are copied as 65,536, then 65,536, then 18,928. A zero-size
    // file copies nothing but is still created.
    for (int32_t left = header.unpackedSize; left > 0 && !stopped;) {
        size_t want = std::min<size_t>(kBlockSize, size_t(left));
        size_t got = packed ? inflater->Read(block.data(), want) : reader.Read(block.data(), want);
        if (got != want) throw Error("Extract error on " + path);
        out->Write({block.data(), got});
        left -= int32_t(got);
        FileDone += int32_t(got);
        stopped = DoProgressFile();
    }
    if (packed) {
        if (!stopped && !inflater->EndsCleanly()) throw Error("Extract error on " + path);
        inflater.reset();
        // The Inflater is ended first. Then the reader is moved to the end of the stored data,
        // since the stream may have stopped before using all of it.
        reader.Seek(dataStart + header.storedSize);
    }
    if (stopped) return false;
    complete = true;
    // Only a file created here gets the stored time and is closed; an OutputStream supplied by a
    // handler is left open.
    if (created) {
        created->SetLastWriteTime(header.lastWriteTime);
        created->Close();
    }
    return true;
}

} // namespace ax
