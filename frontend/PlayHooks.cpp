#include "frontend/PlayHooks.h"

#include <utility>

// A function-local static, so a hook registered by a static initialiser finds it built.
PlayHooks::Hooks& PlayHooks::Registered() {
    static Hooks hooks;
    return hooks;
}

void PlayHooks::Register(Hooks hooks) {
    Registered() = std::move(hooks);
}

bool PlayHooks::HoldCountdown(const platform::Object& holder, bool hold) {
    const auto& hook = Registered().HoldCountdown;
    return hook && hook(holder, hold);
}

bool PlayHooks::HudPanelShowing() {
    const auto& hook = Registered().HudPanelShowing;
    return hook && hook();
}
