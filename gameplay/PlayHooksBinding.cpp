// Wires the front end's hooks to the level countdown and the gameplay HUD, before main runs.

#include "frontend/PlayHooks.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"

namespace {

// An empty handle counts as not showing, and so does an object that is itself active under an
// inactive parent.
bool IsShowing(const platform::Handle<platform::SceneObject>& object) {
    const platform::SceneObject* o = object.Get();
    return o && o->ActiveInHierarchy();
}

// The result tells whether a countdown exists to take the request, not whether time is now held.
bool HoldCountdown(const platform::Object& holder, bool hold) {
    TimeHandler* countdown = TimeHandler::Instance.Get();
    if (countdown) countdown->Hold(holder, hold);
    return countdown != nullptr;
}

bool HudPanelShowing() {
    const UIHandler* hud = UIHandler::Instance.Get();
    return hud && (IsShowing(hud->CompletePanel) || IsShowing(hud->FailPanel) ||
                   IsShowing(hud->PausePanel));
}

struct PlayHooksBinding {
    PlayHooksBinding() {
        PlayHooks::Register({.HoldCountdown = HoldCountdown, .HudPanelShowing = HudPanelShowing});
    }
};

// Constructing this object does the registration; the hooks look up their instances when called,
// so none need exist yet.
const PlayHooksBinding binding;

}  // namespace
