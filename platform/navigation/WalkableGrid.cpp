/*
 * Turns walkable triangles into a grid of cell heights, closes the cells an agent cannot stand in,
 * and answers nearest-point and path queries over what stays open. Build comes first, as every
 * query reads its heights and open cells. FindPath snaps both ends to open cells, lets Search
 * leave a chain of cells in cells_, and has StringPull reduce that chain to corners. The search
 * scratch and the last result are members, so FindPath changes the grid and two calls on one grid
 * must not overlap.
 */
#include "platform/navigation/WalkableGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// As the Detour backend: fine cells for a farm-sized level, coarser for a huge one.
constexpr float kCellSize = 0.4f;
constexpr float kMaxCells = 1.0e6f;
// Minus infinity lets std::max accept the first surface over a cell without a special case.
constexpr float kNoGround = -std::numeric_limits<float>::infinity();
constexpr float kSqrt2 = 1.41421356f;

// Whether (x, z) lies inside the convex polygon `corners` (x, y, z each), either winding.
bool InsideConvex(const std::vector<float>& corners, float x, float z) {
    const size_t n = corners.size() / 3;
    bool negative = false, positive = false;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const float ax = corners[3 * i], az = corners[3 * i + 2];
        const float bx = corners[3 * j], bz = corners[3 * j + 2];
        const float side = (bx - ax) * (z - az) - (bz - az) * (x - ax);
        negative |= side < 0;
        positive |= side > 0;
    }
    // A point on an edge gives a side of zero and sets neither flag, so it counts as inside. Two
    // triangles sharing an edge therefore leave no gap for a cell centre lying on it.
    return !(negative && positive);
}

}  // namespace

// Resetting everything also drops the last start and goal. Without that, FindPath could match the
// cell numbers of the previous ground and reuse a route that no longer exists.
bool WalkableGrid::Build(const NavMeshInput& in, const NavMeshAgent& agent) {
    *this = WalkableGrid{};
    climb_ = agent.climb;
    const size_t ntris = in.triangles.size() / 3;
    if (ntris == 0) return false;

    float maxX = -std::numeric_limits<float>::infinity(), maxZ = maxX;
    minX_ = minZ_ = std::numeric_limits<float>::infinity();
    for (size_t v = 0; v + 2 < in.vertices.size(); v += 3) {
        minX_ = std::min(minX_, in.vertices[v]);
        maxX = std::max(maxX, in.vertices[v]);
        minZ_ = std::min(minZ_, in.vertices[v + 2]);
        maxZ = std::max(maxZ, in.vertices[v + 2]);
    }
    // Cells grow only when the ground would need more than about a million of them. 200 x 200
    // gives 0.2, so 0.4 stays; 1000 x 1000 gives 1.0, where 0.4 would have meant 6.25 million
    // cells.
    cellSize_ = std::max(kCellSize, std::sqrt((maxX - minX_) * (maxZ - minZ_) / kMaxCells));
    width_ = std::max(1, static_cast<int>(std::ceil((maxX - minX_) / cellSize_)));
    depth_ = std::max(1, static_cast<int>(std::ceil((maxZ - minZ_) / cellSize_)));
    height_.assign(static_cast<size_t>(width_) * depth_, kNoGround);

    // Each up-facing triangle no steeper than the agent's slope sets the cells whose centres
    // it covers to its height there, the highest surface winning.
    const float minUp = std::cos(agent.maxSlope * 3.14159265f / 180.0f);
    auto vertex = [&](int i) {
        return Vector3{in.vertices[3 * i], in.vertices[3 * i + 1], in.vertices[3 * i + 2]};
    };
    for (size_t t = 0; t < ntris; ++t) {
        const Vector3 a = vertex(in.triangles[3 * t]), b = vertex(in.triangles[3 * t + 1]),
                      c = vertex(in.triangles[3 * t + 2]);
        const Vector3 n = Vector3::Cross(b - a, c - a);
        const float length = n.Magnitude();
        // The normal is not unit length, so the slope limit is scaled by its length instead. The
        // negated test also drops degenerate triangles and NaN. For a slope limit below 90 degrees
        // n.y is positive from here on, which the division below needs.
        if (!(length > 0) || n.y < minUp * length) continue;
        const int x0 =
            std::max(0, static_cast<int>((std::min({a.x, b.x, c.x}) - minX_) / cellSize_));
        const int x1 =
            std::min(width_ - 1, static_cast<int>((std::max({a.x, b.x, c.x}) - minX_) / cellSize_));
        const int z0 =
            std::max(0, static_cast<int>((std::min({a.z, b.z, c.z}) - minZ_) / cellSize_));
        const int z1 =
            std::min(depth_ - 1, static_cast<int>((std::max({a.z, b.z, c.z}) - minZ_) / cellSize_));
        const std::vector<float> corners{a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const float px = minX_ + (x + 0.5f) * cellSize_,
                            pz = minZ_ + (z + 0.5f) * cellSize_;
                if (!InsideConvex(corners, px, pz)) continue;
                // Solves the triangle's plane for y at the cell centre. With n.x / n.y = -0.5, a
                // centre 2 along x from `a` lies 1 higher than `a`.
                const float y = a.y - (n.x * (px - a.x) + n.z * (pz - a.z)) / n.y;
                float& h = height_[Index(x, z)];
                h = std::max(h, y);
            }
    }

    // Obstacles close the ground from an agent's height below them to their top.
    std::vector<uint8_t> standable(height_.size());
    for (size_t i = 0; i < height_.size(); ++i) standable[i] = height_[i] != kNoGround;
    std::vector<float> footprint;
    for (const NavMeshInput::Obstacle& o : in.obstacles) {
        const auto first = in.corners.begin() + static_cast<std::ptrdiff_t>(o.firstCorner) * 3;
        // firstCorner and cornerCount count corners, while the shared array holds three floats for
        // each, hence the factor of 3.
        footprint.assign(first, first + static_cast<std::ptrdiff_t>(o.cornerCount) * 3);
        float ox0 = std::numeric_limits<float>::infinity(), ox1 = -ox0, oz0 = ox0, oz1 = -ox0;
        for (size_t v = 0; v + 2 < footprint.size(); v += 3) {
            ox0 = std::min(ox0, footprint[v]);
            ox1 = std::max(ox1, footprint[v]);
            oz0 = std::min(oz0, footprint[v + 2]);
            oz1 = std::max(oz1, footprint[v + 2]);
        }
        // The box is clipped to the grid. An obstacle wholly past the far side gives x0 > x1 and
        // no loop; one just before the near side may still visit column 0, where InsideConvex
        // turns it away.
        const int x0 = std::max(0, static_cast<int>(std::floor((ox0 - minX_) / cellSize_)));
        const int x1 = std::min(width_ - 1, static_cast<int>((ox1 - minX_) / cellSize_));
        const int z0 = std::max(0, static_cast<int>(std::floor((oz0 - minZ_) / cellSize_)));
        const int z1 = std::min(depth_ - 1, static_cast<int>((oz1 - minZ_) / cellSize_));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const int i = Index(x, z);
                const float h = height_[i];
                // For an obstacle from 1 to 3 and an agent 2 high, ground from -1 to 3 closes.
                // Lower ground leaves headroom, and ground above 3 lies on top of the obstacle.
                if (!standable[i] || h < o.bottom - agent.height || h > o.top) continue;
                if (InsideConvex(footprint, minX_ + (x + 0.5f) * cellSize_,
                                 minZ_ + (z + 0.5f) * cellSize_))
                    standable[i] = 0;
            }
    }

    // The agent keeps its radius from every closed cell, from the grid's edge and from a
    // ledge (a neighbour higher or lower than a step): such cells are the edge, and every
    // cell nearer one than the radius (plus half a cell, as the edge lies within it) closes.
    auto stepOk = [&](int i, int j) { return std::fabs(height_[i] - height_[j]) <= climb_; };
    std::vector<uint8_t> edge(height_.size(), 0);
    for (int z = 0; z < depth_; ++z)
        for (int x = 0; x < width_; ++x) {
            const int i = Index(x, z);
            // The border test comes first because the neighbour indices below would leave the
            // array or wrap into another row for a border cell.
            if (!standable[i] || x == 0 || z == 0 || x == width_ - 1 || z == depth_ - 1) {
                edge[i] = 1;
                continue;
            }
            for (int j : {i - 1, i + 1, i - width_, i + width_})
                if (!standable[j] || !stepOk(i, j)) edge[i] = 1;
        }
    // With a radius of 0.5 and cells of 0.4 the margin is 0.699 and the reach 2: cells 0.4 and
    // 0.57 away close, those 0.8 away stay. The small subtraction keeps rounding from closing a
    // cell exactly at the margin.
    const float margin = agent.radius + 0.5f * cellSize_ - 1e-3f;
    const int reach = static_cast<int>(std::ceil(margin / cellSize_));
    // The edge cells are already fixed, so closing cells from here on does not spread further. An
    // edge cell closes itself through the zero offset.
    open_ = standable;
    for (int z = 0; z < depth_; ++z)
        for (int x = 0; x < width_; ++x) {
            if (!edge[Index(x, z)]) continue;
            for (int dz = -reach; dz <= reach; ++dz)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, nz = z + dz;
                    if (nx < 0 || nz < 0 || nx >= width_ || nz >= depth_) continue;
                    if (std::sqrt(float(dx * dx + dz * dz)) * cellSize_ < margin)
                        open_[Index(nx, nz)] = 0;
                }
        }
    // Ground can exist and still leave nothing open, as in a strip two cells wide where every cell
    // is on the border. The reset makes Empty() report that.
    if (std::find(open_.begin(), open_.end(), 1) == open_.end()) {
        *this = WalkableGrid{};
        return false;
    }
    return true;
}

// Undoes Index: in a grid 5 wide, cell 7 is column 2, row 1. The height is minus infinity for a
// cell without ground, so callers pass cells that have some.
Vector3 WalkableGrid::Centre(int cell) const {
    return {minX_ + (cell % width_ + 0.5f) * cellSize_, height_[cell],
            minZ_ + (cell / width_ + 0.5f) * cellSize_};
}

int WalkableGrid::CellAt(float x, float z) const {
    const float fx = std::floor((x - minX_) / cellSize_), fz = std::floor((z - minZ_) / cellSize_);
    // The range is checked while still in floats, since converting a far-off value to int is
    // undefined. The negated form also turns NaN into -1.
    if (!(fx >= 0 && fz >= 0 && fx < width_ && fz < depth_)) return -1;
    return Index(static_cast<int>(fx), static_cast<int>(fz));
}

int WalkableGrid::NearestCell(Vector3 p, Vector3 extents) const {
    // Also protects clampCell, whose upper bound would be -1 on an empty grid.
    if (Empty()) return -1;
    auto clampCell = [](float v, int size) {
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size - 1)));
    };
    // A box wholly outside the grid clamps to its border cells, so the test on each axis below is
    // still needed to reject them.
    const int x0 = clampCell(std::floor((p.x - extents.x - minX_) / cellSize_), width_);
    const int x1 = clampCell(std::floor((p.x + extents.x - minX_) / cellSize_), width_);
    const int z0 = clampCell(std::floor((p.z - extents.z - minZ_) / cellSize_), depth_);
    const int z1 = clampCell(std::floor((p.z + extents.z - minZ_) / cellSize_), depth_);
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const int i = Index(x, z);
            if (!open_[i]) continue;
            const Vector3 c = Centre(i);
            const Vector3 d = c - p;
            if (std::fabs(d.x) > extents.x || std::fabs(d.y) > extents.y ||
                std::fabs(d.z) > extents.z)
                continue;
            const float distance = d.SqrMagnitude();
            // Distance includes height. On a tie the strict comparison keeps the cell with the
            // lower index, so equal inputs give equal answers.
            if (distance < bestDistance) bestDistance = distance, best = i;
        }
    return best;
}

bool WalkableGrid::Nearest(Vector3 position, Vector3 extents, Vector3& result) const {
    const int cell = NearestCell(position, extents);
    if (cell < 0) return false;
    // The height stays that of the cell centre even when x and z are put back to the query's own.
    // On failure `result` is left untouched.
    result = Centre(cell);
    // Within its own cell a point keeps its place on the ground.
    if (CellAt(position.x, position.z) == cell) result.x = position.x, result.z = position.z;
    return true;
}

// Expects `from` to be open already and the two cells to touch, by side or corner. Both callers
// ensure the first: Search expands from open cells and StraightWalk checks its first one.
bool WalkableGrid::Connected(int from, int to) const {
    if (!open_[to] || std::fabs(height_[from] - height_[to]) > climb_) return false;
    const int fx = from % width_, fz = from / width_, tx = to % width_, tz = to / width_;
    if (fx == tx || fz == tz) return true;
    // A diagonal step cuts no corner: both cells beside it are open and level with it.
    for (int side : {Index(tx, fz), Index(fx, tz)})
        if (!open_[side] || std::fabs(height_[from] - height_[side]) > climb_ ||
            std::fabs(height_[side] - height_[to]) > climb_)
            return false;
    return true;
}

// A* from start to goal. If the goal cannot be reached, every connected cell is expanded and the
// chain ends at the one with the smallest estimate to the goal.
void WalkableGrid::Search(int start, int goal) {
    const size_t cells = open_.size();
    if (cost_.size() != cells) {
        cost_.assign(cells, 0);
        parent_.assign(cells, -1);
        visited_.assign(cells, 0);
        searchStamp_ = 0;
    }
    // Raising the stamp invalidates the previous search's costs and parents without clearing the
    // arrays. Zero means never visited, so no search may run under it.
    if (++searchStamp_ == 0) {  // wrapped: forget every earlier search
        std::fill(visited_.begin(), visited_.end(), 0);
        searchStamp_ = 1;
    }
    const int gx = goal % width_, gz = goal / width_;
    auto estimate = [&](int cell) {
        const int dx = std::abs(cell % width_ - gx), dz = std::abs(cell / width_ - gz);
        // The shortest way over an open grid: 5 columns and 2 rows take 2 diagonal and 3 straight
        // steps, about 5.83 cells. It never exceeds the true cost, so the goal's cost is final
        // when it is popped.
        return (std::max(dx, dz) + (kSqrt2 - 1) * std::min(dx, dz)) * cellSize_;
    };
    // The standard heap keeps its largest element in front; comparing the other way round brings
    // out the lowest total first.
    auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first > b.first;
    };
    heap_.clear();
    cost_[start] = 0;
    parent_[start] = -1;
    visited_[start] = searchStamp_;
    heap_.push_back({estimate(start), start});
    int reached = start;
    float reachedEstimate = estimate(start);
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const auto [f, cell] = heap_.back();
        heap_.pop_back();
        const float h = estimate(cell);
        // A cell found again more cheaply is pushed again and its old entry stays in the heap. The
        // tolerance absorbs rounding between the stored total and this one.
        if (f > cost_[cell] + h + 1e-4f) continue;  // a better entry for it came first
        if (h < reachedEstimate) reached = cell, reachedEstimate = h;
        if (cell == goal) break;
        const int x = cell % width_, z = cell / width_;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, nz = z + dz;
                if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= width_ || nz >= depth_)
                    continue;
                const int next = Index(nx, nz);
                if (!Connected(cell, next)) continue;
                const float g = cost_[cell] + (dx && dz ? kSqrt2 : 1.0f) * cellSize_;
                if (visited_[next] == searchStamp_ && cost_[next] <= g) continue;
                visited_[next] = searchStamp_;
                cost_[next] = g;
                parent_[next] = cell;
                heap_.push_back({g + estimate(next), next});
                std::push_heap(heap_.begin(), heap_.end(), later);
            }
    }
    cells_.clear();
    // The start's parent is -1, which ends the walk back.
    for (int c = reached; c >= 0; c = parent_[c]) cells_.push_back(c);
    std::reverse(cells_.begin(), cells_.end());
    lastStart_ = start;
    lastGoal_ = goal;
    lastReached_ = reached;
}

bool WalkableGrid::StraightWalk(Vector3 a, Vector3 b) const {
    const float dx = b.x - a.x, dz = b.z - a.z;
    // Samples lie at most a quarter cell apart, so 1 unit over cells of 0.4 takes 10. A corner
    // clipped between two samples shows up as a diagonal step, and Connected then checks both
    // cells beside it.
    const int steps = std::max(
        1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dz * dz) / (0.25f * cellSize_))));
    int previous = CellAt(a.x, a.z);
    if (previous < 0 || !open_[previous]) return false;
    for (int s = 1; s <= steps; ++s) {
        const float t = static_cast<float>(s) / steps;
        const int cell = CellAt(a.x + dx * t, a.z + dz * t);
        if (cell < 0) return false;
        if (cell != previous && !Connected(previous, cell)) return false;
        previous = cell;
    }
    return true;
}

void WalkableGrid::StringPull(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    // The points walked: the start, the centres of the cells between, the end.
    const int count = static_cast<int>(cells_.size());
    // The real end points replace the centres of the first and last cells, so `from` and `to` must
    // lie in those cells.
    auto point = [&](int i) { return i == 0 ? from : i == count - 1 ? to : Centre(cells_[i]); };
    corners.push_back(from);
    if (count < 2) {
        corners.push_back(to);
        return;
    }
    int anchor = 0;
    while (anchor < count - 1) {
        // The furthest point still in a straight walk: gallop ahead, then halve back.
        int good = anchor + 1, step = 1;
        while (good + step < count && StraightWalk(point(anchor), point(good + step)))
            good += step, step *= 2;
        // `bad` is a point that failed, or count, one past the end. From anchor 0 the gallop tries
        // 2, 4, 8; if 8 fails, halving tries 6, then 5 or 7.
        for (int bad = std::min(good + step, count); bad - good > 1;) {
            const int mid = (good + bad) / 2;
            if (StraightWalk(point(anchor), point(mid)))
                good = mid;
            else
                bad = mid;
        }
        corners.push_back(point(good));
        anchor = good;
    }
}

NavMeshPathStatus WalkableGrid::FindPath(Vector3 from, Vector3 to, Vector3 extents,
                                         std::vector<Vector3>& corners) {
    corners.clear();
    Vector3 start, end;
    if (!Nearest(from, extents, start) || !Nearest(to, extents, end))
        return NavMeshPathStatus::PathInvalid;
    // Both calls to Nearest succeeded with the same arguments, so neither cell can be -1 here.
    const int startCell = NearestCell(from, extents), goalCell = NearestCell(to, extents);
    // A route line asks every frame; the cells stay the same while neither end leaves its cell.
    if (startCell != lastStart_ || goalCell != lastGoal_) Search(startCell, goalCell);
    const bool complete = lastReached_ == goalCell;
    // The chain stops short of the goal's cell, so the path must end where the chain does. If
    // nothing nearer than the start was reached, that is the start cell's own centre.
    if (!complete) end = Centre(lastReached_);
    StringPull(start, end, corners);
    return complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

}  // namespace platform
