/*
 * Lays out the fields of the block shared with the hook library at fixed byte offsets.
 * ClearLockDownArea runs once right after mapping, WriteLockDownArea once the hooks exist,
 * ReleaseLockDownArea just before unmapping, and DdeNamesIn reads the two names the library
 * writes.
 */
#include "desktop/lock_down_area.h"

#include <algorithm>

#include "base/byte_io.h"

namespace ax {

namespace off = lock_down_offset;

std::string LockDownAreaName(const std::string& instanceSuffix) { return kLockDownAreaBaseName + instanceSuffix; }

void ClearLockDownArea(std::span<uint8_t> area) {
    // Zeroes only the first kLockDownMappedSize bytes, whatever size the span has.
    std::fill_n(area.begin(), kLockDownMappedSize, uint8_t(0));
    StoreU32(&area[off::kMapped], 1);
}

void WriteLockDownArea(std::span<uint8_t> area, const LockDownAreaValues& v) {
    StoreU32(&area[off::kLowLevelKeyboardHook], v.lowLevelKeyboardHook);
    StoreU32(&area[off::kKeyboardHook], v.keyboardHook);
    StoreU32(&area[off::kCbtHook], v.cbtHook);
    StoreU32(&area[off::kMessageHook], v.messageHook);
    // The words at 32 and 36 and the listed bytes go back to 0 on every write, even though the
    // runtime stores nothing else in them.
    for (uint32_t at : off::kZeroWords) StoreU32(&area[at], 0);
    for (uint32_t at : off::kZeroBytes) area[at] = 0;
    StoreU32(&area[off::kMainWindow], v.mainWindow);
    // The window handle is stored at both 60 and 64.
    StoreU32(&area[off::kMainWindowCopy], v.mainWindow);
    area[off::kMarker76] = 1;
    area[off::kLockSystemKeys] = v.lockSystemKeys ? 1 : 0;
    area[off::kBlockScreenSaver] = v.blockScreenSaver ? 1 : 0;
    StoreU32(&area[off::kUiThread], v.uiThread);
    StoreU32(&area[off::kProcessId], v.processId);
    area[off::kMarker1153] = 1;
    StoreU32(&area[off::kUiThreadCopy], v.uiThread);
    area[off::kMarker2241] = 1;
    area[off::kDisableTaskSwitch] = v.disableTaskSwitch ? 1 : 0;
}

void ReleaseLockDownArea(std::span<uint8_t> area) {
    for (uint32_t at : off::kZeroWords) StoreU32(&area[at], 0);
    // Together with the words at 32 and 36, this zeroes bytes 56 to 69, which takes in both copies
    // of the window handle.
    std::fill(area.begin() + off::kShutdownClearFrom, area.begin() + off::kShutdownClearEnd, uint8_t(0));
}

std::pair<std::string, std::string> DdeNamesIn(std::span<const uint8_t> area) {
    auto text = [&](uint32_t at) {
        const size_t length = area[at]; // at most 255: always inside its 256-byte field
        return std::string(reinterpret_cast<const char*>(area.data() + at + 1), length);
    };
    // The first name fills bytes 640 to 895 and the second fills 896 to 1151, both inside the
    // mapped part.
    return {text(lock_down_offset::kDdeFirstName), text(lock_down_offset::kDdeSecondName)};
}

} // namespace ax
