#pragma once
// A cow that can be milked: what the milking controller switches while the player milks,
// and the events to run once the cow is done.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

namespace platform {
class Animator;
}

class Cow : public platform::Component {
    TB_CLASS(Cow, platform::Component)

    platform::Handle<platform::Animator> IKAnim;           // "Milking" on while milked
    platform::Handle<platform::SceneObject> MilkParticle;  // active only while milked
    std::vector<GameplayEvent> OnComplete;                 // run when this cow is done
};
