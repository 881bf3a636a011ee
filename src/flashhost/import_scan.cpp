#include "flashhost/import_scan.h"

#include <algorithm>

namespace ax {
namespace {

constexpr uintptr_t kPage = 4096;

// Tests the word at p; replaces it on a match. True when counted.
bool TestWord(ScanMemory& memory, uintptr_t p, const std::vector<ScanTarget>& targets, ScanResult& result) {
    const uint32_t word = memory.Read(p);
    for (const ScanTarget& target : targets) {
        if (word != target.address) continue;
        if (!memory.Write(p, target.replacement)) return false;
        ++result.count;
        result.positions.push_back(p);
        return true;
    }
    return false;
}

} // namespace

ScanResult ScanWordByWord(ScanMemory& memory, uintptr_t begin, uintptr_t end, const std::vector<ScanTarget>& targets,
                          int limit) {
    ScanResult result;
    uintptr_t p = begin;
    while (p < end && result.count < limit) {
        if (!memory.Readable4(p)) {
            p = std::min(((p + 3) & ~(kPage - 1)) + kPage, end);
            continue;
        }
        TestWord(memory, p, targets, result);
        ++p;
    }
    return result;
}

ScanResult ScanByRuns(ScanMemory& memory, uintptr_t begin, uintptr_t end, const std::vector<ScanTarget>& targets,
                      int limit) {
    // A position is tested exactly when its 4 bytes are readable: the
    // word-by-word scan reaches every such position, since its jumps only
    // cross positions whose words reach into an unreadable page. So each
    // readable run is scanned up to 3 bytes before its end.
    ScanResult result;
    if (targets.empty()) return result;
    // Most positions are ruled out by their highest byte alone.
    bool highByte[256] = {};
    for (const ScanTarget& t : targets) highByte[t.address >> 24] = true;
    uintptr_t p = begin;
    while (p < end && result.count < limit) {
        const ScanMemory::Run run = memory.NextReadableRun(p, end);
        if (run.begin >= run.end) break;
        // Words may read up to 3 bytes past `end`, as the word-by-word scan's do.
        const uintptr_t last = std::min(run.end - std::min<uintptr_t>(run.end - run.begin, 3), end);
        const uintptr_t first = std::max(run.begin, p);
        const uint8_t* bytes = memory.View(first);
        for (uintptr_t q = first; q < last && result.count < limit; ++q)
            if (highByte[bytes[q - first + 3]]) TestWord(memory, q, targets, result);
        p = run.end;
    }
    return result;
}

uintptr_t ScanEnd(uintptr_t base, uintptr_t size, uintptr_t ownImage) {
    const uintptr_t end = base + size;
    return ownImage > base && ownImage < end ? ownImage - 4 : end;
}

} // namespace ax
