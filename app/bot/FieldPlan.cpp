#include "app/bot/FieldPlan.h"

#include <algorithm>
#include <cmath>

namespace bot {

using platform::Vector3;

namespace {

struct Lane {
    float across = 0;                 // the lane's centre on the axis across the lanes
    float from = 1e30f, to = -1e30f;  // its extent along the lanes
};

}  // namespace

std::vector<Vector3> PlanFieldPass(std::span<const PlotBox> plots, Vector3 position, float heading,
                                   float runOut) {
    std::vector<Vector3> path;
    if (plots.empty()) return path;
    // Lanes run along the ground axis the vehicle faces most.
    const float rad = heading * 3.14159265f / 180.0f;
    const bool alongZ = std::fabs(std::cos(rad)) >= std::fabs(std::sin(rad));
    auto along = [&](const Vector3& v) { return alongZ ? v.z : v.x; };
    auto acrossOf = [&](const Vector3& v) { return alongZ ? v.x : v.z; };

    std::vector<Lane> lanes;
    for (const PlotBox& p : plots) {
        const float centre = (acrossOf(p.min) + acrossOf(p.max)) * 0.5f;
        auto lane = std::find_if(lanes.begin(), lanes.end(), [&](const Lane& l) {
            return std::fabs(l.across - centre) < 0.5f;
        });
        if (lane == lanes.end()) {
            lanes.push_back({centre});
            lane = lanes.end() - 1;
        }
        lane->from = std::min(lane->from, along(p.min));
        lane->to = std::max(lane->to, along(p.max));
    }
    std::sort(lanes.begin(), lanes.end(),
              [](const Lane& a, const Lane& b) { return a.across < b.across; });
    // Start at the lane nearer the vehicle and sweep across.
    if (std::fabs(lanes.back().across - acrossOf(position)) <
        std::fabs(lanes.front().across - acrossOf(position)))
        std::reverse(lanes.begin(), lanes.end());
    // The first lane is entered from its end nearer the vehicle.
    const Lane& first = lanes.front();
    bool forward = std::fabs(first.from - along(position)) <= std::fabs(first.to - along(position));
    auto point = [&](float a, float c) { return alongZ ? Vector3{c, 0, a} : Vector3{a, 0, c}; };
    for (const Lane& lane : lanes) {
        const float start = forward ? lane.from - runOut : lane.to + runOut;
        const float end = forward ? lane.to + runOut : lane.from - runOut;
        path.push_back(point(start, lane.across));
        path.push_back(point(end, lane.across));
        forward = !forward;
    }
    return path;
}

}  // namespace bot
