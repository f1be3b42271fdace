#pragma once
// A checkpoint trail: the checkpoint objects in the order they are to be reached, and the
// events run after the last one. The checkpoint runner shows them one at a time.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class Checkpoints : public platform::Component {
    TB_CLASS(Checkpoints, platform::Component)

    std::vector<platform::Handle<platform::SceneObject>> Points;
    std::vector<GameplayEvent> OnComplete;
};
