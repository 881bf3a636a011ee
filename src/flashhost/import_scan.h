#pragma once
// Finds, in a loaded module, every 32-bit word that holds the address of one
// of a list of system functions, and replaces it with the address of our own
// function. In practice these words are import address table entries; the
// scan compares every byte position, so it needs no knowledge of the
// module's layout.
#include <cstdint>
#include <functional>
#include <vector>

namespace ax {

// The memory a scan looks at.
class ScanMemory {
public:
    virtual ~ScanMemory() = default;
    // Whether the 4 bytes at `p` can be read (IsBadReadPtr's question).
    virtual bool Readable4(uintptr_t p) = 0;
    // The first readable run of bytes [begin, end) at or after `p`, below
    // `limit`; begin == end when there is none.
    struct Run {
        uintptr_t begin = 0, end = 0;
    };
    virtual Run NextReadableRun(uintptr_t p, uintptr_t limit) = 0;
    virtual uint32_t Read(uintptr_t p) = 0;
    // The bytes of a readable run, for reading without a call per word.
    virtual const uint8_t* View(uintptr_t p) = 0;
    // False when the word could not be written.
    virtual bool Write(uintptr_t p, uint32_t value) = 0;
};

struct ScanTarget {
    uint32_t address = 0;     // the real function
    uint32_t replacement = 0; // ours
};

struct ScanResult {
    int count = 0;
    std::vector<uintptr_t> positions; // of the replaced words, in order
};

// The scan as first written: each byte position from `begin` is tested for
// readability; an unreadable one jumps past the next page boundary. A match
// (first target in list order) is replaced and counted; the scan stops after
// `limit` replacements or at `end`.
ScanResult ScanWordByWord(ScanMemory& memory, uintptr_t begin, uintptr_t end, const std::vector<ScanTarget>& targets,
                          int limit);
// The same result, found by asking for readable runs a region at a time.
ScanResult ScanByRuns(ScanMemory& memory, uintptr_t begin, uintptr_t end, const std::vector<ScanTarget>& targets,
                      int limit);

// The end of a module's scan: base + size, but 4 bytes below the runtime's
// own image when that lies strictly inside.
uintptr_t ScanEnd(uintptr_t base, uintptr_t size, uintptr_t ownImage);

} // namespace ax
