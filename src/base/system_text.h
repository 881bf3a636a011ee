#pragma once
// Texts the system hands out through caller-sized buffers.
#include <windows.h>

#include <algorithm>
#include <string>

namespace ax {

// Text from a system call of the GetTempPathA kind, of any length: `call(size,
// buffer)` returns the length written, or (when the buffer is too small) the
// size it needs or the size it was given. Empty when the call fails.
template <typename Call> std::string SystemText(Call call) {
    std::string text(MAX_PATH + 1, '\0');
    for (;;) {
        const DWORD n = call(DWORD(text.size()), text.data());
        if (n < text.size()) {
            text.resize(n);
            return text;
        }
        if (text.size() >= 0x100000) return {}; // no system path is this long
        text.resize(std::max<size_t>(size_t(n) + 1, text.size() * 2));
    }
}

// The system's message for an error code, without the line break it ends with.
inline std::string SystemErrorText(DWORD error) {
    char buf[512] = {};
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buf,
                               sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ')) buf[--n] = 0;
    return buf;
}

} // namespace ax
