#include "platform/kits/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kits/KitMath.h"

namespace platform::kits {

void VehicleController::Reflect(ClassBuilder<VehicleController>& b) {
    b.Field<&VehicleController::canControl>("canControl")
        .Field<&VehicleController::maxSpeed>("maxSpeed")
        .Field<&VehicleController::reverseSpeed>("reverseSpeed")
        .Field<&VehicleController::acceleration>("acceleration")
        .Field<&VehicleController::brakeDeceleration>("brakeDeceleration")
        .Field<&VehicleController::coastDeceleration>("coastDeceleration")
        .Field<&VehicleController::turnRate>("turnRate")
        .Method<static_cast<void (VehicleController::*)(bool)>(&VehicleController::CanControl)>(
            "CanControl")
        .Method<&VehicleController::ResetMotion>("ResetMotion");
}
TB_REGISTER_CLASS(VehicleController)

void VehicleController::OnEnable() {
    // A vehicle that comes back (usually at a new place) starts standing.
    ResetMotion();
}

void VehicleController::ResetMotion() {
    speed_ = 0;
    placed_ = false;
}

void VehicleController::Update() {
    Transform& t = GetTransform();
    // Someone else moved us far (a respawn): start over from standing. Small nudges (a
    // collision, the ground) keep the speed.
    if (placed_ && Vector3::Distance(t.Position(), lastPosition_) > kTeleportDistance) speed_ = 0;

    const float dt = Time::DeltaTime();
    const bool driven = canControl && GameObject().ActiveInHierarchy();
    const float throttle = driven ? Input::GetAxis(InputAxis::Throttle) : 0.0f;
    const float brake = driven ? std::max(0.0f, Input::GetAxis(InputAxis::Brake)) : 0.0f;
    const float steer = driven ? Input::GetAxis(InputAxis::Steer) : 0.0f;

    // Pedals: throttle pushes towards its direction's top speed; brake and coasting pull
    // towards standing, never past it.
    if (throttle != 0) {
        const float top = throttle > 0 ? maxSpeed * throttle : -reverseSpeed * -throttle;
        const bool against = (speed_ > 0 && throttle < 0) || (speed_ < 0 && throttle > 0);
        const float rate = against ? brakeDeceleration : acceleration;
        speed_ = MoveTowards(speed_, top, rate * std::fabs(throttle) * dt);
    } else {
        speed_ = MoveTowards(speed_, 0, coastDeceleration * dt);
    }
    if (brake > 0) speed_ = MoveTowards(speed_, 0, brakeDeceleration * brake * dt);

    // Steering turns in proportion to speed; backwards it turns the other way round.
    if (steer != 0 && speed_ != 0 && maxSpeed > 0) {
        const float yaw = steer * turnRate * (speed_ / maxSpeed) * dt;
        t.Rotation(detail::Yaw(yaw) * t.Rotation());
    }
    Vector3 forward = t.Forward();
    forward.y = 0;
    forward = forward.Normalized();
    t.Position(t.Position() + forward * (speed_ * dt));

    lastPosition_ = t.Position();
    placed_ = true;
}

}  // namespace platform::kits
