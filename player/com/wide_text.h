#pragma once
// The engine speaks UTF-8; COM speaks BSTR.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace axplayer {

inline std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                          nullptr);
    return result;
}

// A null BSTR is the empty string.
inline std::string BstrToUtf8(BSTR text) { return text ? ToUtf8({text, ::SysStringLen(text)}) : std::string(); }

inline std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

// Fills *out, as COM getters do; E_OUTOFMEMORY when the string cannot be made.
inline HRESULT ReturnBstr(std::wstring_view text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace axplayer
