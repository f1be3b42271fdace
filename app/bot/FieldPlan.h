#pragma once
// A pattern that covers a field's plots, planned from the plots drawn on the ground: the
// plots fall into lanes (rows along one ground axis), driven back and forth with a U-turn
// between lanes, nearest lane first, each lane entered a little before its first plot and
// left a little after its last so the turns happen off the field.

#include <span>
#include <vector>

#include "platform/math/Vector3.h"

namespace bot {

struct PlotBox {
    platform::Vector3 min, max;  // the plot's box on the ground (world space)
};

// The path (ground points, in order) for a vehicle at `position` facing `heading`.
// `runOut` is how far before and after each lane the path reaches. Empty when no plots.
std::vector<platform::Vector3> PlanFieldPass(std::span<const PlotBox> plots,
                                             platform::Vector3 position, float heading,
                                             float runOut);

}  // namespace bot
