/*
 * Plain geometry on the x-z plane, with height ignored. A caller can take a goal from PursuitPoint
 * and hand it to one of the Steer functions, which turn the heading error into clamped stick or
 * pedal values. Nothing is stored here: progress along a path lives in the caller's `from`.
 */
#include "app/bot/Steering.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace bot {

using platform::Vector3;

// x comes first in atan2 so that 0 lies along +z; two equal points give 0.
float BearingTo(Vector3 from, Vector3 to) {
    return std::atan2(to.x - from.x, to.z - from.z) * platform::Rad2Deg;
}

float TurnAngle(float from, float to) {
    // fmod leaves less than a full turn either way, so one correction is enough: 350 to 10 gives
    // -340, then 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

float GroundDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

DriveCommand SteerVehicle(Vector3 position, float heading, Vector3 goal, bool stopAtGoal) {
    DriveCommand c;
    const float error = TurnAngle(heading, BearingTo(position, goal));
    // Full lock from 20 degrees of error on; 10 degrees gives half.
    c.steer = std::clamp(error / 20.0f, -1.0f, 1.0f);
    const float distance = GroundDistance(position, goal);
    if (stopAtGoal && distance < 1.5f) {
        c.brake = 1;
        return c;
    }
    // Slower into a sharp turn keeps the car on the line; the circle is the same size.
    c.throttle = std::fabs(error) > 60 ? 0.6f : 1.0f;
    return c;
}

StickCommand SteerWalker(Vector3 position, float cameraHeading, Vector3 goal) {
    if (GroundDistance(position, goal) < 0.2f) return {};
    // The goal's direction as the camera sees it: straight ahead gives (0, 1), 90 degrees to the
    // right gives (1, 0).
    const float local = TurnAngle(cameraHeading, BearingTo(position, goal)) * platform::Deg2Rad;
    return {std::sin(local), std::cos(local)};
}

StickCommand SteerRider(Vector3 position, float heading, Vector3 goal) {
    if (GroundDistance(position, goal) < 0.5f) return {};
    const float error = TurnAngle(heading, BearingTo(position, goal));
    StickCommand c;
    c.x = std::clamp(error / 15.0f, -1.0f, 1.0f);
    c.y = std::fabs(error) < 30 ? 1.0f : 0.0f;
    return c;
}

Vector3 PursuitPoint(std::span<const Vector3> path, Vector3 position, float lookAhead,
                     size_t& from) {
    if (path.empty()) return position;
    if (path.size() == 1) return path[0];
    // The nearest point on the segments from `from` on.
    size_t best = std::min(from, path.size() - 2);
    float bestT = 0, bestD = 1e30f;
    for (size_t i = best; i + 1 < path.size(); ++i) {
        const Vector3 a = path[i], b = path[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        // Repeated corners make a segment of no length; t = 0 avoids dividing by zero.
        float t = len2 > 0 ? ((position.x - a.x) * dx + (position.z - a.z) * dz) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = std::hypot(a.x + dx * t - position.x, a.z + dz * t - position.z);
        if (d < bestD) {
            bestD = d;
            best = i;
            bestT = t;
        }
    }
    from = best;
    // Walk `lookAhead` metres on from there.
    float left = lookAhead;
    Vector3 at{path[best].x + (path[best + 1].x - path[best].x) * bestT, 0,
               path[best].z + (path[best + 1].z - path[best].z) * bestT};
    // For corners (0,0), (10,0), (10,10), position (4,1) and lookAhead 8, the walk starts at
    // (4,0), uses 6 to the corner and ends at (10,2).
    for (size_t i = best; i + 1 < path.size(); ++i) {
        const Vector3 end = path[i + 1];
        const float d = GroundDistance(at, end);
        if (d >= left) {
            const float f = left / d;
            return {at.x + (end.x - at.x) * f, 0, at.z + (end.z - at.z) * f};
        }
        left -= d;
        at = end;
    }
    return path.back();
}

}  // namespace bot
