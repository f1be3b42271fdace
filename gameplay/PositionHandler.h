#pragma once
// Snaps its object to the position and rotation of a given transform.

#include "platform/core/Component.h"

class PositionHandler : public platform::Component {
    TB_CLASS(PositionHandler, platform::Component)

    void SetPosition(platform::Transform* POS);
};
