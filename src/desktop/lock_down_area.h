#pragma once
// The block of shared memory through which the runtime and its hook library
// (axdll.dll) talk: its name, size and the places of its fields. The library
// includes this header too, for the offsets only.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace ax {

inline constexpr char kLockDownAreaBaseName[] = "HalvardAXRunnerMapping";
// The mapping is made this large; the runtime maps and uses the first part.
inline constexpr uint32_t kLockDownAreaSize = 12524;
inline constexpr uint32_t kLockDownMappedSize = 2524;

// Byte offsets of the fields (32-bit values unless marked as bytes).
namespace lock_down_offset {
inline constexpr uint32_t kLowLevelKeyboardHook = 4;
inline constexpr uint32_t kKeyboardHook = 8;
inline constexpr uint32_t kCbtHook = 12;
inline constexpr uint32_t kMessageHook = 16;
inline constexpr uint32_t kZeroWords[] = {32, 36}; // 0 at start-up and at shut-down
inline constexpr uint32_t kZeroBytes[] = {68, 77, 78, 79, 80, 88};
inline constexpr uint32_t kShutdownClearFrom = 56; // bytes 56..69 are cleared at shut-down
inline constexpr uint32_t kShutdownClearEnd = 70;
inline constexpr uint32_t kMainWindow = 60;
inline constexpr uint32_t kMainWindowCopy = 64;
inline constexpr uint32_t kMarker76 = 76;         // byte, 1
inline constexpr uint32_t kLockSystemKeys = 81;   // byte
inline constexpr uint32_t kBlockScreenSaver = 82; // byte
inline constexpr uint32_t kUiThread = 84;
inline constexpr uint32_t kMapped = 96; // 1 as soon as the area is mapped and cleared
inline constexpr uint32_t kProcessId = 116;
inline constexpr uint32_t kDdeFirstName = 640;  // 256 bytes: a length byte and the text, from the library
inline constexpr uint32_t kDdeSecondName = 896; // the same
inline constexpr uint32_t kMarker1153 = 1153;   // byte, 1
inline constexpr uint32_t kUiThreadCopy = 1360;
inline constexpr uint32_t kMarker2241 = 2241;        // byte, 1
inline constexpr uint32_t kDisableTaskSwitch = 2377; // byte
} // namespace lock_down_offset

// "HalvardAXRunnerMapping" plus the runtime folder's instance suffix.
std::string LockDownAreaName(const std::string& instanceSuffix);

struct LockDownAreaValues {
    uint32_t lowLevelKeyboardHook = 0, keyboardHook = 0, cbtHook = 0, messageHook = 0;
    uint32_t mainWindow = 0;
    bool lockSystemKeys = false, blockScreenSaver = false, disableTaskSwitch = false;
    uint32_t uiThread = 0;
    uint32_t processId = 0;
};

// Right after mapping: everything zero, then the mapped mark. `area` holds at
// least kLockDownMappedSize bytes, as in the three functions below.
void ClearLockDownArea(std::span<uint8_t> area);
// After the hooks are in: the runtime's fields. Bytes the runtime does not
// own keep what the library may have written.
void WriteLockDownArea(std::span<uint8_t> area, const LockDownAreaValues& values);
// The two names the library published for the "dde:" form of "exec".
std::pair<std::string, std::string> DdeNamesIn(std::span<const uint8_t> area);

// At shut-down, before unmapping: the fields that tell the library the
// runtime's window is gone.
void ReleaseLockDownArea(std::span<uint8_t> area);

} // namespace ax
