#pragma once
#include <cstdint>

namespace platform {
// The per-frame hooks the engine keeps lists for; only components that override one are walked.
enum HookMask : uint32_t {
    HookUpdate = 1u << 0,
    HookFixedUpdate = 1u << 1,
    HookLateUpdate = 1u << 2,
};
}  // namespace platform
