#pragma once
// Milking: while the HUD's milk button is held, a tick every 0.5 s of game time plays the
// looping milk cue, puts the farmer in the milking pose, stands the cow still for it (her
// animator's "Milking"), runs the stream and adds 5 %; a tick with the button released stops
// them and keeps the progress. At 100 % the ticks end, the farmer stands up and the cow's
// completion events run.

#include "platform/core/Component.h"

class Cow;

class MilkHandler : public platform::Component {
    TB_CLASS(MilkHandler, platform::Component)

    static platform::Handle<MilkHandler> Instance;

    platform::Handle<Cow> currentCow;
    float progress = 0;  // 0..1

    void Awake() override;

    // Starts milking `cow` from 0 %: the first tick runs at the next scheduled-call phase,
    // then one every 0.5 s. Starting again restarts the count instead of ticking twice.
    void StartMilking(Cow* cow);

private:
    // One tick, by name from the repeating scheduled call.
    void MilkCow();
    // Tweens the fill to the progress and shows the whole percent.
    void SetProgress();
};
