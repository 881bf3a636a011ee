#pragma once
// The DirectDraw object that holds exclusive full-screen access while the
// display runs in another mode. DirectDraw is looked up in "DDraw.dll" at
// the first switch, so a system without it only loses the mode switch.
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/error.h"

struct IDirectDraw;

namespace ax {

// A failed DirectX call, with its result code.
class EDirectXError : public Error {
public:
    EDirectXError(const std::string& message, HRESULT code) : Error(message), Code(code) {}
    HRESULT Code;
};

// "DirectDraw call failed: <code in hexadecimal>", a carriage return and the
// code's description.
class EDirectDrawError : public EDirectXError {
public:
    explicit EDirectDrawError(HRESULT code);
};

// The description of a DirectDraw or COM result code.
std::string DirectDrawErrorText(HRESULT code);

class TDirectDraw {
public:
    // The default display driver's object; throws EDirectDrawError.
    TDirectDraw();
    // Releases the object (the runtime creates no surfaces, palettes or clippers).
    ~TDirectDraw();
    TDirectDraw(const TDirectDraw&) = delete;
    TDirectDraw& operator=(const TDirectDraw&) = delete;

    void SetCooperativeLevel(HWND window, DWORD flags);
    void SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel);
    void RestoreDisplayMode();

private:
    IDirectDraw* directDraw_ = nullptr;
};

} // namespace ax
