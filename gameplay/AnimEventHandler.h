#pragma once
// Lets an animation clip fire gameplay events by index. Unlike the event runner, an event
// without delay runs inside the call; a delayed one belongs to this object and ends with it.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class AnimEventHandler : public platform::Component {
    TB_CLASS(AnimEventHandler, platform::Component)

    std::vector<GameplayEvent> OnAnimEvents;

    void TriggerAnimEvent(int index);

private:
    platform::Routine TriggerAnimEventTimed(int index);
};
