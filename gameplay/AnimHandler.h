#pragma once
// The animation sequencer: runs one sequence at a time, a step per request. What ends a
// step (a clip event, the end of a voiced line) asks for the next.

#include "gameplay/Anim.h"
#include "platform/core/Component.h"

class AnimHandler : public platform::Component {
    TB_CLASS(AnimHandler, platform::Component)

    static platform::Handle<AnimHandler> Instance;

    int currentIndex = 0;  // the next step
    platform::Handle<Anim> currentAnim;

    void Awake() override;

    // Makes `anim` current at step 0; plays its first step, or runs its disabled list.
    void StartAnim(Anim* anim);
    // Runs the current sequence's next step; past the last nothing happens.
    void DoAnimWork();
    // Runs the current sequence's skip list; sequence and index stay.
    void SkipAnim();
};
