#pragma once

#include <utility>

namespace hapchigi::com {

// Holds one reference to a COM object: AddRef on copy, Release on destruction.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit ComPtr(T* object) : object_(object) {
        if (object_ != nullptr)
            object_->AddRef();
    }
    // Takes over a reference the caller already owns (as returned by a factory).
    static ComPtr adopt(T* object) {
        ComPtr result;
        result.object_ = object;
        return result;
    }
    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() {
        if (object_ != nullptr)
            object_->Release();
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* detach() noexcept { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

} // namespace hapchigi::com
