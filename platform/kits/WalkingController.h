#pragma once
// The walking farmer: moves its object on the ground plane from the WalkX / WalkY axes,
// relative to the heading of the camera (cameraTransform, else the first active
// FollowCameraRig, kept while it stays active, else the world axes), at walkSpeed or runSpeed, and
// turns it to face where it goes (turnSpeed degrees per second; 0 turns at once).

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform::kits {

class FollowCameraRig;

class WalkingController : public Component {
    TB_CLASS(WalkingController, Component)

    bool canControl = true;
    bool running = false;
    float walkSpeed = 2;
    float runSpeed = 5;
    float turnSpeed = 720;
    Handle<SceneObject> cameraTransform;

    void Update() override;

    void SetRunning(bool on) { running = on; }
    bool CanControl() const { return canControl; }
    void CanControl(bool on) { canControl = on; }
    bool IsRunning() const { return running; }
    // Speed of the last frame's movement, m/s.
    float CurrentSpeed() const { return currentSpeed_; }

private:
    FollowCameraRig* Rig();

    float currentSpeed_ = 0;
    Handle<FollowCameraRig> rig_;
};

}  // namespace platform::kits
