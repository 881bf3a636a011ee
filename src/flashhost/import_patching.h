#pragma once
// Gives the runtime a say in the player's system calls: after the control is
// created, three loaded modules (the player, urlmon and shlwapi) are scanned
// for words holding the addresses of the system functions concerned, and
// each such word is overwritten with the address of our replacement. The
// replacements stay until the process ends.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "flashhost/import_scan.h"

namespace ax {

// Each returns the number of words it replaced.
int PatchPlayerModule();
int PatchUrlmon();
int PatchShlwapi();

// The player module as the scans find it: "Flash.ocx", else "Flash8.ocx",
// else "Flash8r22.ocx"; nothing when none is loaded.
HMODULE PlayerModule();

// The process's memory as the scans see it.
class ProcessMemory : public ScanMemory {
public:
    // With `dryRun`, matches are counted and nothing is written.
    explicit ProcessMemory(bool dryRun = false) : dryRun_(dryRun) {}
    bool Readable4(uintptr_t p) override;
    Run NextReadableRun(uintptr_t p, uintptr_t limit) override;
    uint32_t Read(uintptr_t p) override;
    const uint8_t* View(uintptr_t p) override { return reinterpret_cast<const uint8_t*>(p); }
    bool Write(uintptr_t p, uint32_t value) override;

private:
    bool dryRun_;
};

} // namespace ax
