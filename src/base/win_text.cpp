/*
 * Converts between the system ANSI code page and UTF-16 in two passes: a call with no buffer
 * measures the result, and a second call fills a string of exactly that size.
 */
#include "base/win_text.h"

namespace ax {

std::wstring AnsiToWide(std::string_view text) {
    // Empty input returns at once, before the conversion is asked to measure a zero-length text.
    if (text.empty()) return {};
    int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string WideToAnsi(std::wstring_view text) {
    if (text.empty()) return {};
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace ax
