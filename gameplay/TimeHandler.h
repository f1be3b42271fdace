#pragma once
// The level countdown: ticks once per second of game time (first tick at once), shows the
// time left as "MM:SS" in the HUD and runs its finish event at zero. While switched off the
// ticks go on and refresh the display, but the time stands still.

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
};
