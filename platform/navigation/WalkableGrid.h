#pragma once
// A navigation backend that needs no third-party library: the walkable ground as a grid of
// cells seen from above, each with the height of its highest walkable surface. Cells under an
// obstacle, off the ground or within the agent's radius of either are closed; neighbouring
// cells connect when their heights differ by no more than the agent's step. A path is an A*
// search over the cells, its corners the cells where a straight walk stops being possible.
//
// It takes the same input as the Detour backend (NavMeshBuilder::Collect) and gives the same
// kind of answer, so a target without Detour (the web) uses it behind NavMesh. One level per
// column: ground under a walkable roof is lost, which no scene has.

#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshPath.h"

namespace platform {

class WalkableGrid {
public:
    // False, with an empty grid, when the input has no walkable ground.
    bool Build(const NavMeshInput& input, const NavMeshAgent& agent);
    bool Empty() const { return open_.empty(); }

    // The open ground point nearest `position` within `extents` (half sizes on each axis).
    bool Nearest(Vector3 position, Vector3 extents, Vector3& result) const;

    // The corners from the ground point nearest `from` to the one nearest `to` (within
    // `extents`), or to the reachable point nearest `to`. PathInvalid with no corners when
    // either point has no ground near it. Reuses its scratch: no allocation once warmed up.
    NavMeshPathStatus FindPath(Vector3 from, Vector3 to, Vector3 extents,
                               std::vector<Vector3>& corners);

    float CellSize() const { return cellSize_; }

private:
    int Index(int x, int z) const { return z * width_ + x; }
    Vector3 Centre(int cell) const;
    int CellAt(float x, float z) const;  // -1 outside the grid
    int NearestCell(Vector3 position, Vector3 extents) const;
    bool Connected(int from, int to) const;
    bool StraightWalk(Vector3 a, Vector3 b) const;
    void Search(int start, int goal);
    void StringPull(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

    float minX_ = 0, minZ_ = 0, cellSize_ = 0.4f, climb_ = 0.45f;
    int width_ = 0, depth_ = 0;
    std::vector<float> height_;  // per cell; only meaningful where open_
    std::vector<uint8_t> open_;  // 1 where an agent can stand

    // Search scratch, sized to the grid at the first search.
    std::vector<float> cost_;
    std::vector<int> parent_;
    std::vector<uint32_t> visited_;  // == searchStamp_ when cost_ and parent_ are this search's
    uint32_t searchStamp_ = 0;
    std::vector<std::pair<float, int>> heap_;
    std::vector<int> cells_;  // the last search's cells, start to end
    int lastStart_ = -1, lastGoal_ = -1, lastReached_ = -1;
};

}  // namespace platform
