#pragma once
// Turns a world's colliders into a tiled Detour navigation mesh with Recast: the walkable
// colliders' surfaces are rasterized as ground, each obstacle's footprint is carved out of it,
// then the walkable area shrinks by the agent radius, so paths keep that far from edges and
// obstacles. The ground is cut into square tiles; when the colliders change, only the tiles
// whose input changed are built again (a whole build when the ground's bounds moved).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"

class dtNavMesh;

namespace platform {

class World;
class Collider;

struct NavMeshAgent {
    float radius = 0.5f;
    float height = 2.0f;
    float climb = 0.45f;
    float maxSlope = 45.0f;  // degrees
};

// What the mesh is built from. Collect refills it in place, reusing its storage, so that
// collecting a scene the second time allocates nothing.
struct NavMeshInput {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle, wound up-facing on top
    struct Obstacle {
        int firstCorner = 0, cornerCount = 0;  // in `corners`: a convex polygon on the ground
        float bottom = 0, top = 0;
    };
    std::vector<Obstacle> obstacles;
    std::vector<float> corners;  // x, y, z per footprint corner
    // One per ground collider and obstacle: its bounds and a hash of its shape, to find the
    // tiles a change touches.
    struct Item {
        float min[3], max[3];
        uint64_t hash = 0;
        int firstTriangle = 0, triangleCount = 0;  // ground
        int obstacle = -1;                         // or an index into `obstacles`
    };
    std::vector<Item> items;

    // Scratch of Collect.
    std::vector<Collider*> colliders;
    std::vector<Vector3> points, hull;

    void Clear();
};

// FNV-1a over bytes: the signature of what a tile is built from.
constexpr uint64_t kNavMeshHashSeed = 14695981039346656037ull;
uint64_t NavMeshHash(uint64_t h, const void* data, size_t bytes);

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshData = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

class NavMeshBuilder {
public:
    // The active walkable colliders' triangles and the footprints of active solid colliders
    // without a body that are not walkable.
    static void Collect(const World& world, NavMeshInput& input);
};

// A tiled mesh and what each tile was built from.
class TiledNavMesh {
public:
    TiledNavMesh();
    ~TiledNavMesh();

    // Brings the mesh towards `input`: the tiles whose input changed, or all of them when the
    // ground has left the grid of the last build; at most `maxTiles` of them, the others keep
    // answering as they were (Pending() until a later call has built them). Returns the
    // number of tiles built.
    int Update(const NavMeshInput& input, const NavMeshAgent& agent, int maxTiles);
    bool Pending() const { return pending_; }
    // Null when there is no walkable ground or the build failed.
    dtNavMesh* Mesh() const { return mesh_.get(); }
    // Whether the last Update made a new mesh object (queries must be set up on it again).
    bool Replaced() const { return replaced_; }
    int TileCount() const { return tilesX_ * tilesZ_; }

private:
    bool BuildAll(const NavMeshInput& input, const NavMeshAgent& agent);
    // Puts the tile in the mesh: baked (navcache), or built. False when it has no polygons.
    bool BuildTile(const NavMeshInput& input, const NavMeshAgent& agent, int tx, int tz);
    enum class TileResult { Built, Empty, Failed };
    // Rasterizes the tile into Detour data (dtAlloc'd, in `data`).
    TileResult BuildTileData(const NavMeshInput& input, const NavMeshAgent& agent, int tx, int tz,
                             unsigned char*& data, int& dataSize);
    // What the tile's data depends on: its input's signature, the grid, the agent.
    uint64_t TileKey(const NavMeshAgent& agent, int tx, int tz) const;
    void Signatures(const NavMeshInput& input, std::vector<uint64_t>& out) const;

    NavMeshData mesh_;
    bool replaced_ = false;
    bool pending_ = false;
    float bmin_[3] = {}, bmax_[3] = {};
    float cellSize_ = 0;
    float tileSize_ = 0;  // world units
    int borderCells_ = 0;
    int tilesX_ = 0, tilesZ_ = 0;
    std::vector<uint64_t> built_, wanted_;  // per tile: signature of its input
    // Scratch of a tile build.
    std::vector<int> tileTriangles_;
    std::vector<unsigned char> areas_;
};

}  // namespace platform
