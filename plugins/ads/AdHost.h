#pragma once
// What the ad facade needs from the game above it, which the plugin cannot name: the top
// bar's backdrops behind the two banner kinds, a message on the top bar, and the persisted
// once-per-run app-open flag. The game registers the hooks (frontend/AdHostBinding.cpp). A
// hook left empty is skipped, as when the top bar is absent; an empty app-open flag reads as
// not shown.

#include <functional>
#include <string>

class AdHost {
public:
    enum class Backdrop { TopBanner, Adaptive };

    struct Hooks {
        std::function<void(Backdrop which, bool active)> SetBackdrop;
        std::function<void(const std::string& message)> ShowMessage;
        std::function<bool()> AppOpenShown;
        std::function<void(bool shown)> SetAppOpenShown;
    };

    AdHost() = delete;

    // Replaces every hook.
    static void Register(Hooks hooks);

    static void SetBackdrop(Backdrop which, bool active);
    static void ShowMessage(const std::string& message);
    static bool AppOpenShown();
    static void AppOpenShown(bool shown);

private:
    static Hooks& Registered();
};
