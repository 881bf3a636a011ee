#pragma once
// Runs the body of a COM method so that no exception reaches the caller.
#include <windows.h>

#include <new>

namespace axplayer {

template <typename Body> HRESULT Guarded(Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace axplayer
