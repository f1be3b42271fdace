#pragma once
// Engine calls into game code (hooks, scheduled calls, tween callbacks) never let an
// exception into the frame loop: it is reported on standard error with where it came from,
// and the frame goes on.

#include <cstdio>
#include <exception>

namespace platform {

template <class F>
void Guarded(const char* owner, const char* what, F&& call) noexcept {
    try {
        call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s.%s threw: %s\n", owner, what, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s.%s threw\n", owner, what);
    }
}

}  // namespace platform
