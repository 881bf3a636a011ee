// Extraction of a 64 MB session against a baseline that only inflates and
// copies the same stored bytes to the same files. Prints the ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "base/error.h"
#include "ratio_reporter.h"
#include "base/file_system.h"
#include "payload/orv_exe_appender.h"
#include "payload/session_format.h"

namespace {

namespace fs = std::filesystem;

// Where one file's stored bytes sit inside the built exe: dataOffset is an absolute offset in
// bench.exe, storedSize is how many bytes follow there, and unpackedSize is their length after
// inflating; the baseline reads exactly these spans.
struct StoredFile {
    std::string name;
    int64_t dataOffset;
    int32_t storedSize;
    int32_t unpackedSize;
};

// Built once: bench.exe is a 1 MiB image of 0x90 bytes followed by a session whose files total at
// least 64 MiB, alternating random and patterned data.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / "ax-extract-bench";
    std::string exePath = (dir / "bench.exe").string();
    std::string outDir = (dir / "out").string() + "/";
    std::vector<StoredFile> files;

    Fixture() {
        // Clears anything left in the directory so the output folder starts empty.
        fs::remove_all(dir);
        fs::create_directories(outDir);
        // A fixed seed gives the same file sizes and bytes on every run.
        std::mt19937 rng(7);
        ax::OutputFile exe(exePath);
        std::vector<uint8_t> image(1 << 20, 0x90);
        exe.Write(image);
        ax::MemoryStream session;
        ax::SessionWriter writer(session, int64_t(image.size()));
        size_t total = 0;
        // Each file is 1 MiB to just under 3 MiB, and the loop stops once the total reaches 64
        // MiB, so the last file can overshoot it.
        for (int i = 0; total < (64u << 20); ++i) {
            std::vector<uint8_t> data(size_t(1 << 20) + size_t(rng() % (2 << 20)));
            if (i % 2) {
                for (auto& b : data) b = uint8_t(rng()); // incompressible, like images and sound
            } else {
                // Repeats the 23-character line, adding 0, 1 or 2 to each byte; the addition
                // changes every 997 bytes.
                for (size_t j = 0; j < data.size(); ++j)
                    data[j] = uint8_t("var frame = nextFrame;\n"[j % 23] + (j / 997) % 3);
            }
            ax::SessionFileHeader h;
            h.fileName = "file" + std::to_string(i) + ".bin";
            // Session bytes follow the image, so a session offset plus the image size is an offset
            // in the exe.
            int64_t headerAt = int64_t(image.size()) + writer.BytesWritten();
            writer.AddFile(h, data);
            int64_t end = int64_t(image.size()) + writer.BytesWritten();
            // Takes the stored data to start right after a header of kFileHeaderSize bytes, and to
            // run to whatever AddFile wrote last.
            int64_t dataAt = headerAt + int64_t(ax::kFileHeaderSize);
            files.push_back({h.fileName, dataAt, int32_t(end - dataAt), int32_t(data.size())});
            total += data.size();
        }
        // The session is only written after Finish, appended straight after the image.
        writer.Finish(ax::kRuntimeSessionName);
        exe.Write(session.data);
    }
    // The fixture is a function-local static, so this runs at program exit.
    ~Fixture() { fs::remove_all(dir); }
};

// Built on first call; main calls this before the benchmarks so that building 64 MiB is not timed.
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

void BM_Extract(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        ax::TOrvExeAppender appender;
        // Extraction reads the fixture's exe rather than the running binary and overwrites the
        // same output files on every iteration.
        appender.UseCurrentExeOnExtract = false;
        appender.ExeFile = f.exePath;
        appender.ExtractPath = f.outDir;
        appender.Extract(ax::kRuntimeSessionName);
    }
}

// Reads each file's stored bytes, inflates them and writes the result: the
// work extraction cannot avoid.
void BM_InflateAndCopyBaseline(benchmark::State& state) {
    Fixture& f = TheFixture();
    // 64 KiB buffers, allocated outside the timed loop.
    std::vector<uint8_t> in(65536), out(65536);
    for (auto _ : state) {
        ax::InputFile source(f.exePath);
        for (const auto& file : f.files) {
            ax::OutputFile target(f.outDir + file.name);
            z_stream z{};
            inflateInit(&z);
            // left bounds reads to this file's stored span, so no bytes from the next header are
            // fed to inflate.
            int64_t pos = file.dataOffset, left = file.storedSize;
            int rc = Z_OK;
            // Input is refilled only once consumed; if the span runs out before the stream ends,
            // inflate can make no progress, returns Z_BUF_ERROR and the loop throws.
            while (rc != Z_STREAM_END) {
                if (z.avail_in == 0) {
                    size_t got = source.ReadAt(pos, {in.data(), size_t(std::min<int64_t>(left, int64_t(in.size())))});
                    pos += int64_t(got);
                    left -= int64_t(got);
                    z.next_in = in.data();
                    z.avail_in = uInt(got);
                }
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END) throw ax::Error("inflate failed");
                // Writes whatever this call produced, up to 64 KiB.
                target.Write({out.data(), out.size() - z.avail_out});
            }
            inflateEnd(&z);
        }
    }
}

// Each benchmark runs for at least 3 seconds.
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_InflateAndCopyBaseline)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv) {
    TheFixture();
    return RunRatioBenchmarks(argc, argv, "extraction / inflate-and-copy baseline", "BM_Extract",
                              "BM_InflateAndCopyBaseline");
}
