#pragma once
// Turns a world's colliders into a Detour navigation mesh with Recast: the walkable colliders'
// surfaces are rasterized as ground, each obstacle's footprint is carved out of it, then the
// walkable area shrinks by the agent radius, so paths keep that far from edges and obstacles.

#include <memory>
#include <vector>

#include "platform/math/Vector3.h"

class dtNavMesh;

namespace platform {

class World;

struct NavMeshAgent {
    float radius = 0.5f;
    float height = 2.0f;
    float climb = 0.45f;
    float maxSlope = 45.0f;  // degrees
};

struct NavMeshInput {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle, wound up-facing on top
    struct Obstacle {
        std::vector<float> footprint;  // convex polygon on the ground plane: x, y, z per corner
        float bottom = 0, top = 0;
    };
    std::vector<Obstacle> obstacles;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshData = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

class NavMeshBuilder {
public:
    // The active walkable colliders' triangles and the footprints of active solid colliders
    // without a body that are not walkable.
    static void Collect(const World& world, NavMeshInput& input);
    // Null when there is no walkable ground or the build fails.
    static NavMeshData Build(const NavMeshInput& input, const NavMeshAgent& agent);
};

}  // namespace platform
