#pragma once
// What the front end's overlays need from the level in play, which sits above them: the exit
// dialog holds the level countdown while its question is up, and the top bar leaves the music
// paused while the gameplay HUD shows a results or pause panel. The gameplay code registers
// the hooks (gameplay/PlayHooksBinding.cpp). Without them (no level code linked in) there
// is no countdown to hold and no HUD panel.

#include <functional>

namespace platform {
class Object;
}

class PlayHooks {
public:
    struct Hooks {
        std::function<bool(const platform::Object& holder, bool hold)> HoldCountdown;
        std::function<bool()> HudPanelShowing;
    };

    PlayHooks() = delete;

    // Replaces every hook.
    static void Register(Hooks hooks);

    // Holds the countdown for `holder` (or lets it go). False when no countdown is there.
    static bool HoldCountdown(const platform::Object& holder, bool hold);
    // True while the HUD shows its complete, fail or pause panel.
    static bool HudPanelShowing();

private:
    static Hooks& Registered();
};
