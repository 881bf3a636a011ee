// Under Wine, with the real Flash.ocx loaded: the import scan by readable
// runs against the word-by-word scan over the same module (equal results
// required), and reading a 10 MB in-memory file through the replaced
// CreateFileA/ReadFile in 64 KB reads against a memcpy of the same bytes.
// Prints the best of several runs of each and the two ratios.
// Usage: system_calls_bench.exe <path of Flash.ocx>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "flashhost/file_redirection.h"
#include "flashhost/import_patching.h"
#include "flashhost/memory_file_store.h"

namespace {

double BestSeconds(int runs, const std::function<void()>& f) {
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        ::QueryPerformanceCounter(&start);
        f();
        ::QueryPerformanceCounter(&end);
        best = std::min(best, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: system_calls_bench <Flash.ocx>\n");
        return 2;
    }
    HMODULE player = ::LoadLibraryA(argv[1]);
    if (!player) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    std::vector<ax::ScanTarget> targets;
    for (const char* dll : {"kernel32.dll", "user32.dll", "urlmon.dll", "winmm.dll"})
        for (const char* name : {"waveOutWrite", "HlinkSimpleNavigateToMoniker", "TrackPopupMenu", "SetCursor",
                                 "CreateFileA", "ReadFile", "CloseHandle", "GetFileSize", "GetModuleFileNameA",
                                 "CreateFileMappingA", "FindFirstFileA", "CreateURLMoniker", "GetKeyState"})
            if (FARPROC f = ::GetProcAddress(::LoadLibraryA(dll), name))
                targets.push_back({uint32_t(reinterpret_cast<uintptr_t>(f)), 1});
    const uintptr_t base = reinterpret_cast<uintptr_t>(player);
    const uintptr_t end = ax::ScanEnd(base, 1'300'000, reinterpret_cast<uintptr_t>(::GetModuleHandleA(nullptr)));
    // Both run to the end of the range: no limit is reached on a dry run.
    ax::ProcessMemory memory(true);
    ax::ScanResult slow, fast;
    const double slowTime = BestSeconds(3, [&] { slow = ax::ScanWordByWord(memory, base, end, targets, 1000); });
    const double fastTime = BestSeconds(20, [&] { fast = ax::ScanByRuns(memory, base, end, targets, 1000); });
    std::printf("word-by-word scan: %.3f ms, %d words\n", slowTime * 1e3, slow.count);
    std::printf("scan by runs:      %.3f ms, %d words, %s\n", fastTime * 1e3, fast.count,
                fast.positions == slow.positions ? "same positions" : "DIFFERENT POSITIONS");
    std::printf("import scan, runs / word by word: %.4f\n", fastTime / slowTime);

    ax::PatchPlayerModule(); // fills the real functions the replacements call
    const size_t size = 10u << 20;
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = char(i * 31);
    ax::AddMemoryFile("big.bin", content);
    std::vector<char> target(size);
    const double readTime = BestSeconds(10, [&] {
        HANDLE h = ax::RedirectedCreateFileA("C:\\any\\big.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD read = 0;
        for (size_t at = 0; at < size; at += read)
            if (!ax::RedirectedReadFile(h, target.data() + at, 64 << 10, &read, nullptr) || read == 0) break;
        ax::RedirectedCloseHandle(h);
    });
    const bool same = std::memcmp(target.data(), content.data(), size) == 0;
    std::vector<char> copy(size);
    const double copyTime = BestSeconds(10, [&] { std::memcpy(copy.data(), content.data(), size); });
    std::printf("10 MB in 64 KB reads: %.3f ms (%s); memcpy: %.3f ms\n", readTime * 1e3,
                same ? "same bytes" : "DIFFERENT BYTES", copyTime * 1e3);
    std::printf("in-memory read / memcpy: %.3f\n", readTime / copyTime);
    return fast.positions == slow.positions && same ? 0 : 1;
}
