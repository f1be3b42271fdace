#pragma once
// Engine calls into game code (hooks, scheduled calls, routines, tween callbacks) never let
// an exception into the frame loop: it is reported on standard error with where it came
// from, and the frame goes on. Free on the path that does not throw.

#include <cstdio>
#include <exception>

#include "platform/core/ClassInfo.h"

namespace platform {

// `owner` names the class in the report (null: the engine); `what` the hook or method.
template <class F>
void Guarded(const Object* owner, const char* what, F&& call) noexcept {
    try {
        call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s.%s threw: %s\n", owner ? owner->Class().name.c_str() : "engine",
                     what, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s.%s threw\n", owner ? owner->Class().name.c_str() : "engine", what);
    }
}

}  // namespace platform
