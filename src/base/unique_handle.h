#pragma once
// Move-only owners for Windows handles and for actions that must be undone.
#include <windows.h>

#include <cstdint>
#include <utility>

#include "base/error.h"

namespace ax {

// Traits: `Type`, `Invalid()` and `Close(Type)`.
template <typename Traits> class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type value) : value_(value) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Invalid(); }
    Type release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(Type value = Traits::Invalid()) {
        Type old = std::exchange(value_, value);
        if (old != Traits::Invalid()) Traits::Close(old);
    }
    // For APIs that fill in a handle through a pointer.
    Type* put() {
        reset();
        return &value_;
    }

private:
    Type value_ = Traits::Invalid();
};

template <typename T, T InvalidValue, auto CloseFn> struct SimpleHandleTraits {
    using Type = T;
    static T Invalid() { return InvalidValue; }
    static void Close(T value) { CloseFn(value); }
};

struct FileHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

using UniqueFile = UniqueHandle<FileHandleTraits>;                                           // CreateFile
using UniqueKernelHandle = UniqueHandle<SimpleHandleTraits<HANDLE, nullptr, ::CloseHandle>>; // mutexes, events
using UniqueHKey = UniqueHandle<SimpleHandleTraits<HKEY, nullptr, ::RegCloseKey>>;
using UniqueModule = UniqueHandle<SimpleHandleTraits<HMODULE, nullptr, ::FreeLibrary>>;
using UniqueGdiObject = UniqueHandle<SimpleHandleTraits<HGDIOBJ, nullptr, ::DeleteObject>>;
using UniqueDC = UniqueHandle<SimpleHandleTraits<HDC, nullptr, ::DeleteDC>>;
using UniqueWindow = UniqueHandle<SimpleHandleTraits<HWND, nullptr, ::DestroyWindow>>;
using UniqueGlobal = UniqueHandle<SimpleHandleTraits<HGLOBAL, nullptr, ::GlobalFree>>;
using UniqueHook = UniqueHandle<SimpleHandleTraits<HHOOK, nullptr, ::UnhookWindowsHookEx>>;
using UniqueMenu = UniqueHandle<SimpleHandleTraits<HMENU, nullptr, ::DestroyMenu>>;

struct MappedViewTraits {
    using Type = void*;
    static void* Invalid() { return nullptr; }
    static void Close(void* view) { ::UnmapViewOfFile(view); }
};
using UniqueMappedView = UniqueHandle<MappedViewTraits>; // MapViewOfFile

// A function of a module looked up by name at run time, with its type;
// nullptr when the module or the function is missing.
template <typename Function> Function ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(module ? ::GetProcAddress(module, name) : nullptr));
}

// The memory of a movable global block, locked for the scope. Throws when the
// block cannot be locked (discarded or invalid).
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL block) : block_(block), data_(static_cast<uint8_t*>(::GlobalLock(block))) {
        if (!data_) throw Error("Cannot lock a memory block");
    }
    ~GlobalLockGuard() { ::GlobalUnlock(block_); }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    uint8_t* data() const { return data_; }

private:
    HGLOBAL block_;
    uint8_t* data_;
};

// Hands a region to a window, which owns it once SetWindowRgn succeeds; a
// region the window refused is deleted here.
inline void GiveWindowRegion(HWND window, UniqueGdiObject region, bool redraw) {
    if (::SetWindowRgn(window, static_cast<HRGN>(region.get()), redraw)) region.release();
}

// Runs a function when the scope ends, unless dismissed.
template <typename F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() {
        if (active_) f_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void Dismiss() { active_ = false; }

private:
    F f_;
    bool active_ = true;
};

// A DC from GetDC, given back with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a DC and selects the previous one back at scope end.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~ScopedSelectObject() {
        if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace ax
