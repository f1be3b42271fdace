#pragma once
// Steering controllers: from where the bot's player is and which way it faces (as drawn)
// to the stick and pedal values that take it to a point on the ground. Pure functions of
// what is seen, so each frame decides afresh and no timing is scripted.

#include <span>

#include "platform/math/Vector3.h"

namespace bot {

// Degrees on the ground: 0 along +z, 90 along +x.
float BearingTo(platform::Vector3 from, platform::Vector3 to);
// The signed difference to turn from `from` to `to`, -180..180.
float TurnAngle(float from, float to);
float GroundDistance(platform::Vector3 a, platform::Vector3 b);

struct DriveCommand {
    float throttle = 0, steer = 0, brake = 0;
};
struct StickCommand {
    float x = 0, y = 0;
};

// A vehicle whose turn rate grows with its speed (a fixed turning circle): full throttle
// and steering proportional to the heading error, braking to a stop on the last point.
DriveCommand SteerVehicle(platform::Vector3 position, float heading, platform::Vector3 goal,
                          bool stopAtGoal);
// A walker that moves the way the stick points, relative to the camera's heading.
StickCommand SteerWalker(platform::Vector3 position, float cameraHeading, platform::Vector3 goal);
// A mount turned by the stick's x and driven by its y: turn first, then ride.
StickCommand SteerRider(platform::Vector3 position, float heading, platform::Vector3 goal);

// Follows a polyline: the point `lookAhead` metres further along it than the point nearest
// to `position`, starting the search at corner `from` (updated as corners are passed).
platform::Vector3 PursuitPoint(std::span<const platform::Vector3> path, platform::Vector3 position,
                               float lookAhead, size_t& from);

}  // namespace bot
