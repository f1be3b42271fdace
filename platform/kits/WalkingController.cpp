#include "platform/kits/WalkingController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/kits/KitMath.h"

namespace platform::kits {

void WalkingController::Reflect(ClassBuilder<WalkingController>& b) {
    b.Field<&WalkingController::canControl>("canControl")
        .Field<&WalkingController::running>("running")
        .Field<&WalkingController::walkSpeed>("walkSpeed")
        .Field<&WalkingController::runSpeed>("runSpeed")
        .Field<&WalkingController::turnSpeed>("turnSpeed")
        .Field<&WalkingController::cameraTransform>("cameraTransform")
        .Method<&WalkingController::SetRunning>("SetRunning")
        .Method<static_cast<void (WalkingController::*)(bool)>(&WalkingController::CanControl)>(
            "CanControl");
}
TB_REGISTER_CLASS(WalkingController)

// The scene's rig, looked up again only when the one found last is gone or switched off: a
// search of the whole scene every frame of walking costs more than the walk.
FollowCameraRig* WalkingController::Rig() {
    FollowCameraRig* rig = rig_.Get();
    if (!rig || !rig->IsActiveAndEnabled()) {
        rig = GetWorld().FindObjectOfType<FollowCameraRig>();
        rig_ = rig;
    }
    return rig;
}

void WalkingController::Update() {
    currentSpeed_ = 0;
    if (!canControl) return;
    const float x = Input::GetAxis(InputAxis::WalkX), y = Input::GetAxis(InputAxis::WalkY);
    Vector3 move{x, 0, y};
    if (move.SqrMagnitude() < 1e-6f) return;
    if (move.SqrMagnitude() > 1) move = move.Normalized();  // diagonals are no faster

    // Stick up walks away from the camera.
    float cameraHeading = 0;
    if (SceneObject* cam = cameraTransform.Get())
        cameraHeading = detail::Heading(cam->GetTransform().Rotation());
    else if (FollowCameraRig* rig = Rig())
        cameraHeading = rig->LookAngle();
    const Vector3 direction = detail::Yaw(cameraHeading) * move;

    const float speed = (running ? runSpeed : walkSpeed) * move.Magnitude();
    const float dt = Time::DeltaTime();
    Transform& t = GetTransform();
    t.Position(t.Position() + direction * (speed * dt));
    currentSpeed_ = speed;

    // Face the way we go.
    const float want = std::atan2(direction.x, direction.z) * Rad2Deg;
    const float have = detail::Heading(t.Rotation());
    const float turn = DeltaAngle(have, want);
    const float step = turnSpeed > 0 ? std::min(std::fabs(turn), turnSpeed * dt) : std::fabs(turn);
    t.Rotation(detail::Yaw(have + std::copysign(step, turn)));
}

}  // namespace platform::kits
