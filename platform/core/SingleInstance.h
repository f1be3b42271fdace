#pragma once
// The single-instance pattern of scene managers and overlays: a class keeps a static weak
// `Instance`; a new object takes it only when it holds no live instance. Because the
// handle is weak, a destroyed instance reads as absent and the next one can register.

#include "platform/core/Handle.h"

namespace platform {

// Sets `instance` to `self` when it is absent; true when `self` became the instance.
template <class T>
bool RegisterSingleInstance(Handle<T>& instance, T* self) {
    if (instance) return false;
    instance = self;
    return true;
}

}  // namespace platform
