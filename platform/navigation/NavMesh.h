#pragma once
// Path queries on the current world's navigation mesh. The mesh is built from the loaded
// scene: the surfaces of the walkable colliders are the ground, every other solid collider
// without a body is an obstacle carved out of it (with the agent's radius as margin). It is
// brought up to date at the first query after the set of walkable and obstacle colliders
// changed (a scene load, one enabled or disabled, a walkable or trigger flag switched): the
// mesh is tiled, and only the tiles the change reaches are built again. A loaded scene's
// mesh is built whole before its first frame; a change in play is taken up one tile a frame,
// the other tiles answering as they were until their turn. Moving a collider alone does not
// rebuild it.
//
// Agent: radius 0.5, height 2, step 0.45, slopes up to 45 degrees.

#include "platform/math/Vector3.h"
#include "platform/navigation/NavMeshPath.h"

namespace platform {

class World;

class NavMesh {
public:
    // Area bits: bit 0 is the walkable ground.
    static constexpr int AllAreas = -1;

    // The path from the mesh point nearest `from` to the one nearest `to`, over polygons
    // whose area is in `areaMask`. True with the corners in `path` when a path was found
    // (complete, or partial to the nearest reachable point); false with an empty path when
    // there is no mesh, no mesh near either point, or navigation is not installed.
    static bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path);

    // The mesh point nearest `position` within `maxDistance`; false when there is none.
    static bool SamplePosition(Vector3 position, Vector3& result, float maxDistance);

    // Brings the mesh up to date now (otherwise the next query does). False when the scene
    // has no walkable ground.
    static bool Rebuild();
    // Number of times the current world's mesh was brought up to date (tests).
    static int BuildCount();
    // Tiles built for the current world's mesh so far, and tiles the mesh has now.
    static int TileBuildCount();
    static int TileCount();
    // Whether the current world's mesh is built for its colliders as they are (no tile
    // still waiting for its turn).
    static bool UpToDate();
};

// Gives the world a navigation mesh, built on demand from its colliders.
void InstallNavigation(World& world);

}  // namespace platform
