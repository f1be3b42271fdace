#pragma once
// The level countdown: ticks once per second of game time (first tick at once), shows the
// time left as "MM:SS" in the HUD and runs its finish event at zero. While switched off the
// ticks go on and refresh the display, but the time stands still. It stands still too while
// anyone holds it (a panel that asks for a press, the exit question); a hold leaves
// isTimerOn, the level flow's switch, as it is, so releasing it goes on where the time stood
// and cannot restart a countdown the level's end has switched off.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class TimeHandler : public platform::Component {
    TB_CLASS(TimeHandler, platform::Component)

    static platform::Handle<TimeHandler> Instance;

    GameplayEvent OnTimeFinish;
    float currentTime = 0;  // seconds left
    bool isTimerOn = false;

    void Awake() override;

    // Starts counting down from the running level's Time.
    void StartTime();
    void ToggleTime(bool toggle);
    // One tick; called by the repeating scheduled call.
    void CountDown();

    // `holder` holds the time (true) or lets it go (false); each holder counts once, and one
    // that is gone holds nothing.
    void Hold(const platform::Object& holder, bool hold);
    // Whether any holder holds the time now.
    bool Held() const;

private:
    std::vector<platform::Handle<platform::Object>> holders;
};
