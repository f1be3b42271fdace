#pragma once
// A piece of the split log: pushed up and to the side each time it is enabled, which
// includes the moment its copy is made. A force in world axes, whatever the log's facing.

#include "platform/core/Component.h"

namespace platform {
class Rigidbody;
}

class WoodPiece : public platform::Component {
    TB_CLASS(WoodPiece, platform::Component)

    float upForce = 20;                        // along world up
    float sideForce = 20;                      // along world right (+X)
    platform::Handle<platform::Rigidbody> rb;  // this piece's body, looked up once

    void Start() override;
    void OnEnable() override;

private:
    void FindBody();
};
