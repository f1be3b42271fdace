#include "plugins/ads/AdHost.h"

#include <utility>

// A function-local static, so a hook registered by a static initialiser finds it built.
AdHost::Hooks& AdHost::Registered() {
    static Hooks hooks;
    return hooks;
}

void AdHost::Register(Hooks hooks) {
    Registered() = std::move(hooks);
}

void AdHost::SetBackdrop(Backdrop which, bool active) {
    if (const auto& hook = Registered().SetBackdrop) hook(which, active);
}

void AdHost::ShowMessage(const std::string& message) {
    if (const auto& hook = Registered().ShowMessage) hook(message);
}

bool AdHost::AppOpenShown() {
    const auto& hook = Registered().AppOpenShown;
    return hook && hook();
}

void AdHost::AppOpenShown(bool shown) {
    if (const auto& hook = Registered().SetAppOpenShown) hook(shown);
}
