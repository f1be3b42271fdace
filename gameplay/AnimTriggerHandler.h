#pragma once
// Flips bool parameters of the animation controller on the same object, by index.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Animator;
}

class AnimTriggerHandler : public platform::Component {
    TB_CLASS(AnimTriggerHandler, platform::Component)

    std::vector<std::string> BooleanParameters;
    std::vector<std::string> IntegerParameters;  // kept for the scene; unused
    std::vector<std::string> FloatParameter;     // kept for the scene; unused
    platform::Handle<platform::Animator> anim;   // found on the first frame

    void Start() override;

    void ToggleBoolean(int index);
    // Bound by scenes; pausing is not done here.
    void ToggleAnimPause(bool toggle);
};
