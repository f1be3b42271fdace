/*
 * Collects the frame's turn into a look angle, then moves and turns the rig towards its goals.
 * SnapBehind sets the same two goal fields, so its effect appears at the next LateUpdate.
 */
#include "platform/kits/FollowCameraRig.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kits/KitMath.h"
#include "platform/kits/TrackPad.h"

namespace platform::kits {

void FollowCameraRig::Reflect(ClassBuilder<FollowCameraRig>& b) {
    b.Field<&FollowCameraRig::target>("target")
        .Field<&FollowCameraRig::trackPad>("trackPad")
        .Field<&FollowCameraRig::followSpeed>("followSpeed")
        .Field<&FollowCameraRig::turnSmoothing>("turnSmoothing")
        .Field<&FollowCameraRig::lookSensitivity>("lookSensitivity")
        .Field<&FollowCameraRig::lookSpeed>("lookSpeed")
        .Method<&FollowCameraRig::SnapBehind>("SnapBehind");
}
TB_REGISTER_CLASS(FollowCameraRig)

void FollowCameraRig::Awake() {
    // Starting from the heading set in the scene keeps the rig from swinging round on the first
    // frame.
    lookAngle_ = detail::Heading(GetTransform().Rotation());
    targetRotation_ = detail::Yaw(lookAngle_);
}

void FollowCameraRig::SnapBehind() {
    SceneObject* t = target.Get();
    if (!t) return;
    targetRotation_ = t->GetTransform().Rotation();
    lookAngle_ = detail::Heading(targetRotation_);
}

void FollowCameraRig::LateUpdate() {
    const float dt = Time::DeltaTime();
    // The axis is a rate and is scaled by the frame time; the pad's delta is already a distance,
    // so it is not.
    float turn = Input::GetAxis(InputAxis::LookX) * lookSpeed * dt;
    if (TrackPad* pad = trackPad.Get()) turn += pad->HorizontalDelta() * lookSensitivity;
    if (turn != 0) {
        // Keeps the angle from -180 up to but not including 180: 170 plus a turn of 20 becomes
        // -170.
        lookAngle_ = Repeat(lookAngle_ + turn + 180.0f, 360.0f) - 180.0f;
        targetRotation_ = detail::Yaw(lookAngle_);
    }

    Transform& rig = GetTransform();
    if (SceneObject* t = target.Get()) {
        const Vector3 to = t->GetTransform().Position();
        // A speed of 5 at 0.02 seconds per frame covers a tenth of the remaining distance. Zero
        // needs its own case, since a Lerp by 0 would never move.
        rig.Position(followSpeed > 0 ? Vector3::Lerp(rig.Position(), to, followSpeed * dt) : to);
    }
    // Only the heading of the target rotation turns the rig: the camera stays level.
    const Quaternion want = detail::Yaw(detail::Heading(targetRotation_));
    rig.Rotation(turnSmoothing > 0 ? Quaternion::Slerp(rig.Rotation(), want, turnSmoothing * dt)
                                   : want);
}

}  // namespace platform::kits
