/*
 * Each frame turns two control values into a signed speed and a heading, then moves the object
 * along that heading. The speed carries over between frames and is reset when the component is
 * enabled.
 */
#include "platform/kits/HorseController.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kits/KitMath.h"

namespace platform::kits {

void HorseController::Reflect(ClassBuilder<HorseController>& b) {
    // CanControl is both a getter and a setter, so the cast below picks the overload that takes a
    // bool.
    b.Field<&HorseController::canControl>("canControl")
        .Field<&HorseController::running>("running")
        .Field<&HorseController::walkSpeed>("walkSpeed")
        .Field<&HorseController::runSpeed>("runSpeed")
        .Field<&HorseController::turnSpeed>("turnSpeed")
        .Field<&HorseController::acceleration>("acceleration")
        .Method<&HorseController::SetRunning>("SetRunning")
        .Method<static_cast<void (HorseController::*)(bool)>(&HorseController::CanControl)>(
            "CanControl");
}
TB_REGISTER_CLASS(HorseController)

namespace {
// The stronger of two controls for one motion (walking stick or driving keys).
float Stronger(float a, float b) {
    // Compares sizes but keeps the sign: -1 against 0.5 gives -1. The inputs are not added, so
    // using both does not double the speed.
    return std::fabs(a) >= std::fabs(b) ? a : b;
}
}  // namespace

void HorseController::Update() {
    // Without control both inputs are 0, so a moving horse slows down at `acceleration` instead of
    // stopping dead.
    const bool ridden = canControl;
    const float forward =
        ridden ? Stronger(Input::GetAxis(InputAxis::WalkY), Input::GetAxis(InputAxis::Throttle))
               : 0.0f;
    const float turn =
        ridden ? Stronger(Input::GetAxis(InputAxis::WalkX), Input::GetAxis(InputAxis::Steer))
               : 0.0f;
    const float dt = Time::DeltaTime();
    // Backing up is always at a walk.
    const float top =
        forward >= 0 ? (running ? runSpeed : walkSpeed) * forward : walkSpeed * forward;
    // From a standstill to a run of 9 at 8 m/s^2 takes a little over a second.
    speed_ = MoveTowards(speed_, top, acceleration * dt);

    Transform& t = GetTransform();
    // The turn comes before Forward is read, so this frame's step already follows the new heading.
    if (turn != 0) t.Rotation(detail::Yaw(turn * turnSpeed * dt) * t.Rotation());
    Vector3 ahead = t.Forward();
    ahead.y = 0;
    t.Position(t.Position() + ahead.Normalized() * (speed_ * dt));
}

}  // namespace platform::kits
