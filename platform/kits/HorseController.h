#pragma once
// The ridden horse: moves its object forward from WalkY (or Throttle, whichever is
// stronger) at walkSpeed, or runSpeed while running, and turns it from WalkX (or Steer) at
// turnSpeed degrees per second, on the ground plane. Input is read while canControl is set
// and the object is active; a horse that comes back after being deactivated stands still.

#include "platform/core/Component.h"

namespace platform::kits {

class HorseController : public Component {
    TB_CLASS(HorseController, Component)

    bool canControl = true;
    bool running = false;
    float walkSpeed = 3;
    float runSpeed = 9;
    float turnSpeed = 90;
    float acceleration = 8;  // m/s^2 towards the wanted speed

    void OnEnable() override { ResetMotion(); }
    void Update() override;

    void SetRunning(bool on) { running = on; }
    bool CanControl() const { return canControl; }
    void CanControl(bool on) { canControl = on; }
    float Speed() const { return speed_; }
    // Stops the horse where it stands.
    void ResetMotion() { speed_ = 0; }

private:
    float speed_ = 0;
};

}  // namespace platform::kits
