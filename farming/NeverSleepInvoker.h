#pragma once
// Keeps the screen from dimming while the game runs, from its first frame on.

#include "platform/core/Component.h"

class NeverSleepInvoker : public platform::Component {
    TB_CLASS(NeverSleepInvoker, platform::Component)

    void Start() override;
};
