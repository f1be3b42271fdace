#pragma once
// Spins its object about the world vertical axis at 100 degrees a second of game time, so
// it stands still while the game is paused.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

class Rotate : public platform::Component {
    TB_CLASS(Rotate, platform::Component)

    static constexpr float kDegreesPerSecond = 100;

    void Start() override;
    void Update() override;

private:
    platform::Vector3 angle;  // world Euler angles being built up; y keeps growing
};
