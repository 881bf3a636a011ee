/*
 * Exercises the session format that is appended to executables and the TOrvExeAppender that reads
 * it back. It covers the checksum, the header and trailer records, a golden session built byte by
 * byte, the raw-or-zlib storage choice, extraction to disk with progress callbacks, the backward
 * trailer search, chained sessions, handler overrides, aborts and damaged input. ExtractError runs
 * an extraction from memory and turns a thrown Error into its text. MemoryCollector hooks
 * OnExtractFile so that each file lands in an in-memory stream.
 */
#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "base/error.h"
#include "base/file_system.h"
#include "payload/orv_exe_appender.h"
#include "payload/session_format.h"
#include "session_fixture.h"

namespace ax {
namespace {

using test::AppendSession;
using test::FakeImage;
using test::MixedBytes;
using test::PackedFile;
using test::TempDir;

// This path never has to exist; it only shows up in error messages through MemorySource.
const std::string kExePath = "C:\\game\\character.exe";

std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> b(n);
    // Each byte is seed + i × 31 modulo 256, so sessions built with different seeds hold different
    // contents.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31);
    return b;
}

// Extracts from memory with the given set-up and returns the error text, or "" on success.
std::string ExtractError(const std::vector<uint8_t>& exe, TOrvExeAppender& appender,
                         const std::string& name = kRuntimeSessionName) {
    MemorySource source(exe, kExePath);
    try {
        appender.ExtractFrom(source, name);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// Collects every file into memory, keyed by name.
struct MemoryCollector {
    std::vector<std::pair<std::string, MemoryStream>> files;
    std::vector<std::string> tags;

    void Attach(TOrvExeAppender& a) {
        // OutputStream points into this vector, so reserving room for 64 files keeps those
        // addresses from moving while the vector grows.
        files.reserve(64);
        // The handler receives the sender, the file name, the directory and the ignore flag.
        // Setting OutputStream sends the file's bytes here instead of to disk.
        a.OnExtractFile = [this](TOrvExeAppender& sender, std::string& fileName, std::string&, bool&) {
            files.emplace_back(fileName, MemoryStream{});
            tags.push_back(sender.CurrentTag);
            sender.OutputStream = &files.back().second;
        };
    }
};

TEST(SessionFormat, ChecksumIsTimesThreePlusByte) {
    const uint8_t bytes[] = {1, 2, 3};
    // Three bytes give ((0 × 3 + 1) × 3 + 2) × 3 + 3 = 18.
    EXPECT_EQ(SessionChecksum(bytes), ((1u * 3 + 2) * 3) + 3);
    std::vector<uint8_t> many(1000, 0xFF);
    uint32_t acc = 0;
    for (uint8_t b : many) acc = acc * 3 + b; // wraps modulo 2^32
    EXPECT_EQ(SessionChecksum(many), acc);
}

TEST(SessionFormat, RecordsRoundTripAndAnyFlippedByteInvalidates) {
    // Fields in order: name, directory, tag, unpacked size 1234, stored size 567, and the last
    // write time.
    SessionFileHeader h{"movie.swf", "C:\\dir", "Main Flash Movie", 1234, 567, 0x01D6DFB1A2B3C4D5ULL};
    std::array<uint8_t, kFileHeaderSize> raw;
    SerializeFileHeader(h, raw);
    auto back = ParseFileHeader(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fileName, h.fileName);
    EXPECT_EQ(back->tag, h.tag);
    EXPECT_EQ(back->storedSize, 567);
    EXPECT_EQ(back->lastWriteTime, h.lastWriteTime);
    EXPECT_EQ(LoadU32(raw.data()), kSessionMagic1);
    // A 796-byte file header opens with one magic at 0 and closes with the other at 792.
    EXPECT_EQ(LoadU32(raw.data() + 792), kSessionMagic2);
    // The flipped bytes are the opening magic, a name byte, an unpacked-size byte, the last time
    // byte, a checksum byte and the closing magic. Each one must make parsing fail, so the
    // checksum covers bytes 0 to 787.
    for (size_t at : {size_t(0), size_t(5), size_t(772), size_t(787), size_t(788), size_t(795)}) {
        auto damaged = raw;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(ParseFileHeader(damaged)) << "byte " << at;
    }

    SessionTrailer t;
    t.sessionStart = 4096;
    t.fileCount = 3;
    t.totalBytes = 99;
    t.name = "DazEvude";
    std::array<uint8_t, kTrailerSize> trailer;
    SerializeTrailer(t, trailer);
    auto tb = ParseTrailer(trailer);
    ASSERT_TRUE(tb);
    EXPECT_EQ(tb->name, "DazEvude");
    EXPECT_EQ(tb->sessionStart, 4096);
    EXPECT_EQ(trailer[88], 8); // length byte of the name
    // The trailer is probed at its magic, the file count, a byte inside the name, the last
    // checksummed byte (211), the checksum at 212 and the closing magic at 219.
    for (size_t at : {size_t(0), size_t(12), size_t(100), size_t(211), size_t(212), size_t(219)}) {
        auto damaged = trailer;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(ParseTrailer(damaged)) << "byte " << at;
    }
}

// A session laid out byte by byte from the format's tables, independently of
// our serializer: a 200-byte image, one raw 3-byte file, the trailer.
std::vector<uint8_t> GoldenSession() {
    // The 0x90 filler stands for the program, so the session starts at offset 200.
    std::vector<uint8_t> exe(200, 0x90);
    auto place = [](std::vector<uint8_t>& record, size_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), record.begin() + ptrdiff_t(at));
    };
    auto placeText = [](std::vector<uint8_t>& record, size_t at, std::string_view text) {
        record[at] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), record.begin() + ptrdiff_t(at) + 1);
    };
    auto seal = [&](std::vector<uint8_t>& record, size_t checksumAt) {
        uint32_t acc = 0;
        for (size_t i = 0; i < checksumAt; ++i) acc = acc * 3 + record[i];
        place(record, checksumAt, {uint8_t(acc), uint8_t(acc >> 8), uint8_t(acc >> 16), uint8_t(acc >> 24)});
        place(record, checksumAt + 4, {0x0D, 0xBF, 0xF9, 0x8C});
    };

    // Header layout: magic at 0, name at 4, directory at 260 and tag at 516, each text slot being
    // 256 bytes. The sizes sit at 772 and 776, the time at 780, the checksum at 788 and the magic
    // at 792.
    std::vector<uint8_t> header(796, 0);
    place(header, 0, {0xA3, 0x61, 0x4A, 0x6A});
    placeText(header, 4, "a.txt");
    placeText(header, 260, "C:\\data");
    placeText(header, 516, "images");
    place(header, 772, {3, 0, 0, 0});                                     // unpacked size
    place(header, 776, {3, 0, 0, 0});                                     // stored size: raw
    place(header, 780, {0x00, 0x40, 0x8A, 0x3E, 0x4D, 0xDE, 0xD6, 0x01}); // FILETIME, low dword first
    seal(header, 788);

    // The trailer is 220 bytes long: its checksum covers bytes 0 to 211, and its magic ends the
    // record at 216.
    std::vector<uint8_t> trailer(220, 0);
    place(trailer, 0, {0xA3, 0x61, 0x4A, 0x6A});
    place(trailer, 4, {200, 0, 0, 0});     // session start
    place(trailer, 8, {0x1F, 0x03, 0, 0}); // builder's own: header and data bytes, 799
    place(trailer, 12, {1, 0, 0, 0});      // file count
    place(trailer, 20, {3, 0, 0, 0});      // total bytes
    // The text at 24 is fixed; the session name that lookups compare sits at 88.
    placeText(trailer, 24, "AX Engine");
    placeText(trailer, 88, "DazEvude");
    seal(trailer, 212);

    exe.insert(exe.end(), header.begin(), header.end());
    exe.insert(exe.end(), {'a', 'b', 'c'});
    exe.insert(exe.end(), trailer.begin(), trailer.end());
    return exe;
}

TEST(SessionFormat, ReaderAndWriterAgreeWithTheFormatByteForByte) {
    const std::vector<uint8_t> golden = GoldenSession();

    TOrvExeAppender reader;
    MemoryCollector collected;
    collected.Attach(reader);
    std::string directory;
    uint64_t time = 0;
    // The collector's handler is kept and chained, so the directory and time are captured as well
    // as the bytes.
    auto collect = reader.OnExtractFile;
    reader.OnExtractFile = [&](TOrvExeAppender& sender, std::string& name, std::string& dir, bool& ignore) {
        directory = dir;
        time = sender.CurrentFileTime;
        collect(sender, name, dir, ignore);
    };
    ASSERT_EQ(ExtractError(golden, reader), "");
    ASSERT_EQ(collected.files.size(), 1u);
    EXPECT_EQ(collected.files[0].first, "a.txt");
    EXPECT_EQ(collected.files[0].second.data, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(collected.tags[0], "images");
    EXPECT_EQ(directory, "C:\\data");
    // The eight FILETIME bytes at 780 read back as this value, low dword first.
    EXPECT_EQ(time, 0x01D6DE4D3E8A4000ull);
    EXPECT_EQ(reader.TotalBytes, 3);

    MemoryStream written;
    // The writer starts from the same 200-byte image, so the whole output can be compared with the
    // golden bytes.
    written.data.assign(golden.begin(), golden.begin() + 200);
    SessionWriter writer(written, 200);
    SessionFileHeader entry;
    entry.fileName = "a.txt";
    entry.directory = "C:\\data";
    entry.tag = "images";
    entry.lastWriteTime = 0x01D6DE4D3E8A4000ull;
    const uint8_t abc[] = {'a', 'b', 'c'};
    writer.AddFile(entry, abc);
    writer.Finish(kRuntimeSessionName);
    // For this to match, the writer must store three bytes raw and fill the builder's 799 field in
    // the same way as the golden session.
    EXPECT_EQ(written.data, golden);
}

// Declared sizes of files the handler ignores are summed without ever
// overflowing, whatever a hostile tail claims.
TEST(Extract, HugeDeclaredSizesOfIgnoredFilesDoNotOverflowTheTotal) {
    std::vector<uint8_t> exe = FakeImage();
    std::vector<uint8_t> headers;
    constexpr int kFiles = 3;
    const int64_t start = int64_t(exe.size());
    for (int i = 0; i < kFiles; ++i) {
        SessionFileHeader h;
        h.fileName = "big" + std::to_string(i);
        // Each header claims almost 2 GiB unpacked with nothing stored, so no data follows it. The
        // three sizes together pass the int32 range.
        h.unpackedSize = 0x7FFFFFF0;
        h.storedSize = 0;
        std::array<uint8_t, kFileHeaderSize> raw;
        SerializeFileHeader(h, raw);
        exe.insert(exe.end(), raw.begin(), raw.end());
    }
    SessionTrailer t;
    t.sessionStart = int32_t(start);
    t.fileCount = kFiles;
    t.totalBytes = 0x7FFFFFFF;
    t.name = kRuntimeSessionName;
    std::array<uint8_t, kTrailerSize> trailer;
    SerializeTrailer(t, trailer);
    exe.insert(exe.end(), trailer.begin(), trailer.end());

    TOrvExeAppender a;
    std::vector<int> percentages;
    // An ignored file is not read; only its declared size is added to TotalDone.
    a.OnExtractFile = [](TOrvExeAppender&, std::string&, std::string&, bool& ignore) { ignore = true; };
    a.OnProgress = [&](TOrvExeAppender&, const std::string&, int percent, bool&) { percentages.push_back(percent); };
    EXPECT_EQ(ExtractError(exe, a), "");
    // 3 × 0x7FFFFFF0 = 6442450896. This only fits because the total is kept in 64 bits.
    EXPECT_EQ(a.TotalDone, int64_t(kFiles) * 0x7FFFFFF0);
    EXPECT_EQ(percentages.back(), 300); // 299.99998 to the nearest
}

TEST(SessionFormat, StorageIsRawUpTo108BytesAndZlibFrom109) {
    std::vector<uint8_t> exe = FakeImage();
    const size_t start = exe.size();
    AppendSession(exe, {{"a", Bytes(108)}, {"b", Bytes(109)}}, "S");
    // The first header starts right where the image ends, and its data follows the header
    // directly.
    auto first = ParseFileHeader(std::span<const uint8_t, kFileHeaderSize>(exe.data() + start, kFileHeaderSize));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->storedSize, 108);
    EXPECT_TRUE(std::equal(exe.begin() + start + kFileHeaderSize, exe.begin() + start + kFileHeaderSize + 108,
                           Bytes(108).begin()));
    // The second header follows the 108 raw bytes of the first file.
    const size_t second = start + kFileHeaderSize + 108;
    auto h2 = ParseFileHeader(std::span<const uint8_t, kFileHeaderSize>(exe.data() + second, kFileHeaderSize));
    ASSERT_TRUE(h2);
    EXPECT_EQ(h2->unpackedSize, 109);
    EXPECT_EQ(exe[second + kFileHeaderSize], 0x78); // zlib stream header
}

TEST(Extract, FilesReachDiskWithContentTimeAndBlockCount) {
    // The sizes sit on the edges: empty, 108 raw, 109 compressed, exactly one 64 KiB block, one
    // byte over it, and 300000 bytes, which needs five blocks.
    const std::vector<PackedFile> files = {
        {"empty.txt", {}, "tag0"},
        {"raw.bin", Bytes(108), "tag1"},
        {"packed.bin", Bytes(109), "tag2"},
        {"one-block.bin", MixedBytes(65536, 1), "images\\big"},
        {"two-blocks.bin", MixedBytes(65537, 2), ""},
        {"large.bin", MixedBytes(300000, 3), "x", "C:\\ignored"},
    };
    std::vector<uint8_t> exe = FakeImage();
    AppendSession(exe, files, kRuntimeSessionName);

    TempDir dir;
    TOrvExeAppender a;
    // ExtractPath ends in a delimiter. Every file below lands straight in it, even the ones with a
    // backslash tag or a stored directory.
    a.ExtractPath = dir.Path();
    std::map<std::string, int> fileProgressCalls;
    std::vector<int> sessionPercentages;
    a.OnProgressFile = [&](TOrvExeAppender&, const std::string& name, int, bool&) { ++fileProgressCalls[name]; };
    a.OnProgress = [&](TOrvExeAppender&, const std::string&, int pct, bool&) { sessionPercentages.push_back(pct); };
    ASSERT_EQ(ExtractError(exe, a), "");

    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(test::ReadFile(dir.File(f.name)), f.data);
        EXPECT_EQ(FileLastWriteTime(dir.File(f.name)), f.lastWriteTime);
    }
    // The first call announces the file, then one call per block of at most 64 KiB.
    EXPECT_EQ(fileProgressCalls["empty.txt"], 1);
    EXPECT_EQ(fileProgressCalls["one-block.bin"], 2);
    EXPECT_EQ(fileProgressCalls["two-blocks.bin"], 3);
    EXPECT_EQ(fileProgressCalls["large.bin"], 1 + 5);
    // Session progress is reported twice per file, starting at 0 and ending at 100.
    ASSERT_EQ(sessionPercentages.size(), 2 * files.size());
    EXPECT_EQ(sessionPercentages.front(), 0);
    EXPECT_EQ(sessionPercentages.back(), 100);
    EXPECT_EQ(a.TotalDone, a.TotalBytes);
}

// With AdvancedSessionSearch the trailer is still found when up to 16384 bytes follow it, but not
// at 16385. Without it, the trailer must be the very last bytes.
TEST(Extract, BackwardScanFindsTrailerWithinMaxSearchBytes) {
    struct Case {
        size_t foreignBytes;
        bool advanced;
        bool found;
    } cases[] = {
        {0, true, true},      {1, true, true},  {16384, true, true},
        {16385, true, false}, {0, false, true}, {1, false, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.foreignBytes << " foreign bytes, scan " << c.advanced);
        std::vector<uint8_t> exe = FakeImage();
        AppendSession(exe, {{"movie.swf", Bytes(500)}}, kRuntimeSessionName);
        exe.resize(exe.size() + c.foreignBytes, 0xA3); // looks like the start of a magic
        TOrvExeAppender a;
        a.AdvancedSessionSearch = c.advanced;
        MemoryCollector sink;
        sink.Attach(a);
        std::string error = ExtractError(exe, a);
        if (c.found) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(sink.files.size(), 1u);
            EXPECT_EQ(sink.files[0].second.data, Bytes(500));
        } else {
            EXPECT_EQ(error, "Session not found on extract from " + kExePath);
        }
    }
}

TEST(Extract, StepsBackThroughChainedSessionsByName) {
    std::vector<uint8_t> exe = FakeImage();
    // Each call appends after the previous session, so the extractor has to step back from the
    // last trailer to reach earlier names.
    AppendSession(exe, {{"first.txt", Bytes(300, 1)}}, "First");
    AppendSession(exe, {{"second.txt", Bytes(300, 2)}}, "Second");
    AppendSession(exe, {{"third.txt", Bytes(300, 3)}}, "Third");
    for (auto [name, file] : {std::pair{"First", "first.txt"}, {"Second", "second.txt"}, {"Third", "third.txt"}}) {
        TOrvExeAppender a;
        MemoryCollector sink;
        sink.Attach(a);
        EXPECT_EQ(ExtractError(exe, a, name), "") << name;
        ASSERT_EQ(sink.files.size(), 1u);
        EXPECT_EQ(sink.files[0].first, file);
    }
    TOrvExeAppender a;
    EXPECT_EQ(ExtractError(exe, a, "Fourth"), "Session not found on extract from " + kExePath);
    // A 64-character name is rejected before any search.
    EXPECT_EQ(ExtractError(exe, a, std::string(64, 'n')), "Session name too long");
}

TEST(Extract, EmptyTotalExtractsNothing) {
    std::vector<uint8_t> exe = FakeImage();
    // Both files are empty, so the session's total is zero.
    AppendSession(exe, {{"empty.txt", {}}, {"also-empty.txt", {}}}, kRuntimeSessionName);
    TOrvExeAppender a;
    int handlerCalls = 0;
    a.OnExtractFile = [&](TOrvExeAppender&, std::string&, std::string&, bool&) { ++handlerCalls; };
    EXPECT_EQ(ExtractError(exe, a), "");
    // With a zero total the handler is never called.
    EXPECT_EQ(handlerCalls, 0);
}

TEST(Extract, HandlerCanIgnoreRenameAndRedirect) {
    std::vector<uint8_t> exe = FakeImage();
    AppendSession(exe, {{"skip.bin", MixedBytes(70000, 4)}, {"rename.bin", Bytes(200)}, {"elsewhere.bin", Bytes(50)}},
                  kRuntimeSessionName);
    TempDir dir, other;
    TOrvExeAppender a;
    a.ExtractPath = dir.Path();
    a.OnExtractFile = [&](TOrvExeAppender& sender, std::string& fileName, std::string& directory, bool& ignore) {
        // Ignoring goes by CurrentFileName, while the rename is made through the fileName
        // reference.
        if (sender.CurrentFileName == "skip.bin") ignore = true;
        if (fileName == "rename.bin") fileName = "renamed.bin";
        // The directory is given without a trailing delimiter, and the file still lands inside
        // that folder.
        if (fileName == "elsewhere.bin") directory = other.Path().substr(0, other.Path().size() - 1); // no delimiter
    };
    ASSERT_EQ(ExtractError(exe, a), "");
    // The skipped file leaves nothing behind, and the redirected one is not in ExtractPath.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"renamed.bin"});
    EXPECT_EQ(test::ReadFile(dir.File("renamed.bin")), Bytes(200));
    EXPECT_EQ(test::ReadFile(other.File("elsewhere.bin")), Bytes(50));
}

TEST(Extract, AbortInsideAFileRemovesOnlyThatFile) {
    std::vector<uint8_t> exe = FakeImage();
    AppendSession(exe, {{"done.bin", Bytes(1000)}, {"partial.bin", MixedBytes(200000, 5)}, {"never.bin", Bytes(10)}},
                  kRuntimeSessionName);
    TempDir dir;
    TOrvExeAppender a;
    a.ExtractPath = dir.Path();
    a.OnProgressFile = [](TOrvExeAppender& sender, const std::string& name, int, bool& abort) {
        // Setting abort once FileDone reaches 131072 bytes of partial.bin stops extraction part
        // way through that file.
        abort = name == "partial.bin" && sender.FileDone >= 65536 * 2;
    };
    // An abort is not an error. The part-written file is removed, and the file after it is never
    // written.
    EXPECT_EQ(ExtractError(exe, a), "");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"done.bin"});
}

TEST(Extract, DamageEndsWithItsMessageAndLeavesNoPartialFile) {
    std::vector<uint8_t> good = FakeImage(1024);
    const size_t firstHeader = good.size();
    AppendSession(good, {{"ok.bin", Bytes(100)}, {"zipped.bin", MixedBytes(100000, 6)}}, kRuntimeSessionName);
    // The second header follows the first header and its 100 raw bytes.
    const size_t secondHeader = firstHeader + kFileHeaderSize + 100;
    const size_t secondData = secondHeader + kFileHeaderSize;

    // The damage hits a name byte of the first header, the closing magic of the second header, the
    // trailer's name (its checksum then fails, so no session is found) and a byte deep in the zlib
    // stream.
    struct Case {
        const char* what;
        size_t offset;
        std::string expected;
    } cases[] = {
        {"first header name", firstHeader + 10, "File prefix format error on extract from " + kExePath},
        {"second header magic", secondHeader + 793, "File prefix format error on extract from " + kExePath},
        {"trailer name", good.size() - kTrailerSize + 90, "Session not found on extract from " + kExePath},
        {"compressed data", secondData + 5000, "Extract error on "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto exe = good;
        exe[c.offset] ^= 0x55;
        TempDir dir;
        TOrvExeAppender a;
        a.ExtractPath = dir.Path();
        std::string error = ExtractError(exe, a);
        // Only the prefix is compared because the extract message goes on with the output path.
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected);
        for (const auto& name : dir.List()) EXPECT_EQ(name, "ok.bin"); // never the damaged one
    }

    // A file cut short inside its data.
    auto cut = good;
    // The second file's data is cut to 100 bytes and the intact trailer is put back, so the
    // headers still parse but the stream ends early.
    cut.resize(secondData + 100);
    std::vector<uint8_t> tail(good.end() - kTrailerSize, good.end());
    cut.insert(cut.end(), tail.begin(), tail.end());
    TempDir dir;
    TOrvExeAppender a;
    a.ExtractPath = dir.Path();
    // The message names the full path of the file being written, and that file is removed.
    EXPECT_EQ(ExtractError(cut, a), "Extract error on " + dir.Path() + "zipped.bin");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"ok.bin"});
}

TEST(Extract, ReadsTheFileNamedByExeFile) {
    TempDir dir;
    std::vector<uint8_t> exe = FakeImage();
    AppendSession(exe, {{"a.txt", Bytes(20)}}, kRuntimeSessionName);
    test::WriteFile(dir.File("game.exe"), exe);
    TOrvExeAppender a;
    // With UseCurrentExeOnExtract off, Extract reads the file named in ExeFile instead of the
    // running program.
    a.UseCurrentExeOnExtract = false;
    a.ExeFile = dir.File("game.exe");
    MemoryCollector sink;
    sink.Attach(a);
    a.Extract(kRuntimeSessionName);
    ASSERT_EQ(sink.files.size(), 1u);
    EXPECT_EQ(sink.files[0].second.data, Bytes(20));
    // The collector kept the output in memory, so the folder holds only the executable.
    EXPECT_TRUE(dir.List() == std::vector<std::string>{"game.exe"});

    // The test program itself carries no session.
    TOrvExeAppender self;
    try {
        // The default source is the running test program, which has no trailer.
        self.Extract(kRuntimeSessionName);
        FAIL() << "no session expected";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Session not found on extract from " + CurrentExecutablePath());
    }
}

} // namespace
} // namespace ax
