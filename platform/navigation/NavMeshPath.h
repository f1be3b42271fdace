#pragma once
// The result of a path query: the corners of the straight path from the start to the end
// (both included, on the navigation mesh). Reusing one path keeps its storage, so a query
// per frame does not allocate once the path has grown to its size.

#include <span>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform {

enum class NavMeshPathStatus : int {
    PathComplete = 0,  // reaches the end point
    PathPartial = 1,   // ends at the reachable point nearest the end
    PathInvalid = 2,   // no path
};

class NavMeshPath {
public:
    std::span<const Vector3> Corners() const { return corners_; }
    NavMeshPathStatus Status() const { return status_; }
    void Clear() {
        corners_.clear();
        status_ = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    std::vector<Vector3> corners_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

}  // namespace platform
