/*
 * Declares the code-page conversions and Bstr, which owns one BSTR. Bstr allocates it from ANSI or
 * wide text, frees it on destruction and cannot be copied.
 */
#pragma once
// ANSI and wide text at the boundary to COM.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace ax {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// An owned BSTR.
class Bstr {
public:
    explicit Bstr(std::string_view ansi) : b_(::SysAllocString(AnsiToWide(ansi).c_str())) {}
    explicit Bstr(const wchar_t* wide) : b_(::SysAllocString(wide)) {}
    Bstr() = default;
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }
    // The held string is freed before its address is handed out, so a call that fills the
    // out-parameter replaces it rather than leaking it.
    BSTR* put() {
        ::SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    // The length comes from SysStringLen, not from a terminator.
    std::string Ansi() const { return b_ ? WideToAnsi({b_, ::SysStringLen(b_)}) : std::string(); }

private:
    BSTR b_ = nullptr;
};

} // namespace ax
