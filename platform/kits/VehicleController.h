#pragma once
// The drivable vehicle: moves its object on the ground plane. Throttle accelerates along
// the vehicle's forward up to maxSpeed (below 0: backwards up to reverseSpeed), Brake
// slows it at brakeDeceleration, no pedal lets it roll out at coastDeceleration, and Steer
// turns it by a rate proportional to its speed (turnRate degrees per second at maxSpeed),
// so a standing vehicle does not turn.
//
// Input is read only while canControl is set and the object is active (a vehicle without
// a driver rolls out). The vehicle accepts being deactivated, moved and activated again
// (the game places vehicles that way): it comes back standing. Being moved more than
// kTeleportDistance while active (a respawn) also stops it.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace platform::kits {

class VehicleController : public Component {
    TB_CLASS(VehicleController, Component)

    static constexpr float kTeleportDistance = 1.0f;  // metres between two frames

    bool canControl = true;
    float maxSpeed = 16;           // m/s forward
    float reverseSpeed = 5;        // m/s backwards
    float acceleration = 5;        // m/s^2 at full throttle
    float brakeDeceleration = 12;  // m/s^2 at full brake
    float coastDeceleration = 2;   // m/s^2 with no pedal
    float turnRate = 60;           // degrees per second at full steer and maxSpeed

    void OnEnable() override;
    void Update() override;

    // Signed speed along forward, m/s.
    float Speed() const { return speed_; }
    bool CanControl() const { return canControl; }
    void CanControl(bool on) { canControl = on; }
    // Stops the vehicle where it stands.
    void ResetMotion();

private:
    float speed_ = 0;
    Vector3 lastPosition_;
    bool placed_ = false;  // lastPosition_ is where Update left the vehicle
};

}  // namespace platform::kits
