#pragma once
// An enable hook: runs one event list when its object is enabled and another when it is
// disabled. The runs belong to the level flow controller, so a list started on disable goes
// on after this object is inactive.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class TimedObjectHandler : public platform::Component {
    TB_CLASS(TimedObjectHandler, platform::Component)

    std::vector<GameplayEvent> OnEnableEvents;
    std::vector<GameplayEvent> OnDisableEvents;

    void OnEnable() override;
    void OnDisable() override;
};
