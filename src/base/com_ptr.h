/*
 * Holds one reference to a COM interface: a copy calls AddRef, destruction and reset call Release,
 * and a move transfers the pointer without touching the count.
 */
#pragma once
// An owning COM interface pointer: AddRef on copy, Release on reset.
#include <unknwn.h>

#include <utility>

namespace ax {

template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference the caller already owns.
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Taking the argument by value makes this both copy and move assignment; the old pointer is
    // released when the argument is destroyed, and self-assignment is harmless.
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* release() { return std::exchange(p_, nullptr); }
    // Releasing first keeps an out-parameter call from leaking the reference already held.
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    template <typename U> ComPtr<U> As(REFIID iid) const {
        ComPtr<U> result;
        if (p_) p_->QueryInterface(iid, result.put_void());
        return result;
    }

private:
    T* p_ = nullptr;
};

} // namespace ax
