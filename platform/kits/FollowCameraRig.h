#pragma once
// The walking farmer's camera rig. Its object is the rig: each LateUpdate it moves to the
// target (followSpeed per second towards it; 0 snaps) and turns to its target rotation, the
// heading `LookAngle()` about the vertical (turnSmoothing; 0 snaps). The look angle turns
// with the track pad's horizontal swipe (lookSensitivity degrees per pixel) and the LookX
// axis (lookSpeed degrees per second). A camera child placed behind and above the rig sees
// the target from behind.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quaternion.h"

namespace platform::kits {

class TrackPad;

class FollowCameraRig : public Component {
    TB_CLASS(FollowCameraRig, Component)

    Handle<SceneObject> target;
    Handle<TrackPad> trackPad;
    float followSpeed = 0;
    float turnSmoothing = 0;
    float lookSensitivity = 0.2f;
    float lookSpeed = 120;

    void Awake() override;
    void LateUpdate() override;

    // Takes the target's current rotation as the rig's target rotation and its heading as
    // the look angle (the camera ends up behind the target).
    void SnapBehind();
    Quaternion TargetRotation() const { return targetRotation_; }
    float LookAngle() const { return lookAngle_; }

private:
    Quaternion targetRotation_;
    float lookAngle_ = 0;
};

}  // namespace platform::kits
