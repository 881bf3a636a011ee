/*
 * Creates the default driver's DirectDraw object and forwards three display calls to it. Every
 * failing result becomes an EDirectDrawError, whose message joins the code in hexadecimal with its
 * text from kErrorTexts. The DirectDrawCreate entry is fetched from DDraw.dll at the first
 * TDirectDraw construction and kept for the process. The constructor throws rather than leave the
 * object empty, so the methods run only on a created object.
 */
#include "devices/direct_draw.h"

#include <ddraw.h>

#include <cstdio>

#include "base/unique_handle.h"

namespace ax {
namespace {

struct ErrorText {
    HRESULT code;
    const char* text;
};
// The results the runtime's four calls can meet.
const ErrorText kErrorTexts[] = {
    {DD_OK, "The request completed successfully."},
    {DDERR_ALREADYINITIALIZED, "The object has already been initialized."},
    {DDERR_CURRENTLYNOTAVAIL, "Support is currently not available."},
    {DDERR_DIRECTDRAWALREADYCREATED, "A DirectDraw object for this driver has already been created in this process."},
    {DDERR_EXCEPTION, "An exception was met while performing the requested operation."},
    {DDERR_EXCLUSIVEMODEALREADYSET, "Another application already holds exclusive mode."},
    {DDERR_GENERIC, "Generic failure."},
    {DDERR_HWNDALREADYSET, "The cooperative level window has already been set."},
    {DDERR_HWNDSUBCLASSED, "The window is subclassed by DirectDraw and cannot be changed."},
    {DDERR_INVALIDDIRECTDRAWGUID, "The GUID passed to DirectDrawCreate is not a valid display driver identifier."},
    {DDERR_INVALIDMODE, "The requested mode is not supported."},
    {DDERR_INVALIDOBJECT, "DirectDraw received a pointer to an invalid object."},
    {DDERR_INVALIDPARAMS, "One or more of the parameters passed to the method are incorrect."},
    {DDERR_LOCKEDSURFACES, "One or more surfaces are locked."},
    {DDERR_NOCOOPERATIVELEVELSET, "No cooperative level has been set."},
    {DDERR_NODIRECTDRAWHW, "There is no DirectDraw hardware."},
    {DDERR_NODIRECTDRAWSUPPORT, "DirectDraw support is not possible with the current display driver."},
    {DDERR_NOEXCLUSIVEMODE, "The operation requires exclusive mode."},
    {DDERR_NOHWND, "A window is required but none has been set."},
    {DDERR_NOTFOUND, "The requested item was not found."},
    {DDERR_OUTOFMEMORY, "There is not enough memory to perform the operation."},
    {DDERR_OUTOFVIDEOMEMORY, "There is not enough display memory to perform the operation."},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "This process has already created a primary surface."},
    {DDERR_SURFACEBUSY, "A surface is in use by another thread or process."},
    {DDERR_UNSUPPORTED, "Action not supported."},
    {DDERR_UNSUPPORTEDMODE, "DirectDraw does not support the requested mode."},
    {DDERR_WASSTILLDRAWING, "A transfer to or from a surface is still in progress."},
    {DDERR_WRONGMODE, "The surface was created in a different mode."},
    {DDERR_NOTINITIALIZED, "The object has not been initialized."},
};

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

// Loaded once, for the life of the process.
DirectDrawCreateFunction DirectDrawCreateEntry() {
    // A function-local static is initialised once, even if several threads arrive together; a
    // failed lookup is kept as well, so later constructions do not retry the load.
    static const DirectDrawCreateFunction entry =
        ProcAddress<DirectDrawCreateFunction>(::LoadLibraryA("DDraw.dll"), "DirectDrawCreate");
    return entry;
}

void Check(HRESULT result) {
    // FAILED tests only the severity bit, so success codes other than DD_OK pass without a throw.
    if (FAILED(result)) throw EDirectDrawError(result);
}

std::string Message(HRESULT code) {
    char hex[16];
    // The cast makes a negative HRESULT print as its bit pattern, in upper case and without a 0x
    // prefix: a code of 0x80004005 prints as 80004005.
    std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(code));
    return std::string("DirectDraw call failed: ") + hex + "\r" + DirectDrawErrorText(code);
}

} // namespace

std::string DirectDrawErrorText(HRESULT code) {
    // A linear search over the table; any code not listed, success or failure, gets the fallback
    // text.
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return "Unrecognized error value.";
}

EDirectDrawError::EDirectDrawError(HRESULT code) : EDirectXError(Message(code), code) {}

TDirectDraw::TDirectDraw() {
    const DirectDrawCreateFunction create = DirectDrawCreateEntry();
    // Without the entry the failure is reported as missing DirectDraw support, with the same
    // exception type that a failed creation throws.
    if (!create) throw EDirectDrawError(DDERR_NODIRECTDRAWSUPPORT);
    // A null GUID asks for the display driver in use, and no outer object is aggregated.
    Check(create(nullptr, &directDraw_, nullptr));
}

TDirectDraw::~TDirectDraw() {
    if (directDraw_) directDraw_->Release();
}

void TDirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
    Check(directDraw_->SetCooperativeLevel(window, flags));
}

void TDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    Check(directDraw_->SetDisplayMode(width, height, bitsPerPixel));
}

void TDirectDraw::RestoreDisplayMode() { Check(directDraw_->RestoreDisplayMode()); }

} // namespace ax
