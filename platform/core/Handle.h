#pragma once
// Weak handle to a scene object or component. It never keeps its target alive and reads
// as absent once the target is destroyed (a destroy, or a scene load). Copying is free.

#include <type_traits>

#include "platform/core/Object.h"

namespace platform {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* target) {  // NOLINT: implicit, so `handle = this` reads naturally
        if (target) {
            slot_ = static_cast<const Object*>(target)->Slot();
            generation_ = static_cast<const Object*>(target)->Generation();
        }
    }
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : Handle(other.Get()) {}

    // The target, or null when it has been destroyed or the handle is empty.
    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(ObjectRegistry::Resolve(slot_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return generation_ == 0; }
    void Reset() { slot_ = generation_ = 0; }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 = empty; live generations start at 1
};

// Casts a handle down to a derived type; empty when the target is not a U.
template <class U, class T>
Handle<U> HandleCast(const Handle<T>& h) {
    return Handle<U>(dynamic_cast<U*>(h.Get()));
}

}  // namespace platform
