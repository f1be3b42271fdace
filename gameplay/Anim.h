#pragma once
// An animation sequence: steps (gameplay events) that the sequencer runs one at a time,
// plus the lists run instead when the sequence is started while disabled, or skipped.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class Anim : public platform::Component {
    TB_CLASS(Anim, platform::Component)

    bool Enabled = false;  // whether the sequence plays; not the component's own switch
    platform::Handle<platform::SceneObject> ParentObject;  // actors, cameras; shown on start
    std::vector<GameplayEvent> EnabledTasks;
    std::vector<GameplayEvent> OnDisabledTasks;
    std::vector<GameplayEvent> OnSkipTasks;

    // Advances the sequencer's current sequence (not necessarily this one) by one step.
    void DoWork();
};
