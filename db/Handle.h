#pragma once
// Owner of one reference to a client-library interface. Released exactly once:
// by release() here, or by a consuming call (commit, close, free, detach...)
// after which the owner is told with consumed().

#include <utility>

namespace vesk::db {

template <typename T>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* pointer) : pointer_(pointer) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // The reference was used up by a successful consuming call.
    void consumed() { pointer_ = nullptr; }
    void reset(T* pointer = nullptr) {
        if (pointer_ != nullptr) pointer_->release();
        pointer_ = pointer;
    }

private:
    T* pointer_ = nullptr;
};

}  // namespace vesk::db
