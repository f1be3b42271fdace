/*
 * Turns collected ground triangles and obstacles into a tiled Detour mesh, rebuilding just the
 * tiles whose content changed. Update fits a grid round the ground, has Signatures hash what
 * reaches each tile into wanted_, and compares that with built_, the hashes the tiles were last
 * built from. A tile that differs goes to BuildTile, which takes its data from the bake cache or
 * runs the Recast steps in BuildTileData, then hands it to Detour. The order matters: the grid
 * must be settled before Signatures runs, and TileKey reads wanted_, so no tile can be built
 * before that.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/core/World.h"
#include "platform/navigation/NavMeshMemory.h"
#include "platform/navigation/NavTileCache.h"
#include "platform/physics/Collider.h"

namespace platform {

// The mesh comes from dtAllocNavMesh, so it has to go back through Detour's own allocator and not
// through delete.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

// The ground's single area and the filter flag it carries (area bit 0).
constexpr unsigned char kGroundArea = 0;
constexpr unsigned short kGroundFlag = 1;
// Fine cells for a farm-sized level, coarser ones for a huge one, so a build stays quick.
constexpr float kCellSize = 0.4f;
constexpr float kCellHeight = 0.1f;
// Cap on the ground's cells, reached by enlarging them: 400 x 400 units still gives 0.4, while
// 1000 x 1000 gives sqrt(1e6 / 1e6) = 1 unit a cell.
constexpr float kMaxCells = 1.0e6f;
// Cells along a tile's side: small enough that a change rebuilds well under a millisecond.
constexpr int kTileCells = 32;
// Slack below and above the ground, so that ground added a little lower or higher later fits the
// same grid.
constexpr float kGridMarginHeight = 4.0f;
// Goes into every baked tile's key: change it when a tile is built differently.
constexpr uint32_t kTileFormat = 1;

// Recast's working data, freed whichever way the build ends.
struct Scratch {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* mesh = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~Scratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
        rcFreePolyMeshDetail(detail);
    }
};

// Compares x and z only, since a tile spans the grid's whole height. Boxes that merely touch count
// as overlapping.
bool Overlaps(const NavMeshInput::Item& item, const float* min, const float* max) {
    return item.min[0] <= max[0] && item.max[0] >= min[0] && item.min[2] <= max[2] &&
           item.max[2] >= min[2];
}

// The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
unsigned int NextPowerOfTwo(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

TiledNavMesh::TiledNavMesh() {
    navmemory::Install();
}
TiledNavMesh::~TiledNavMesh() = default;

// Hashes, for each tile, the items whose boxes reach it. The boxes are widened by the border
// because BuildTileData also reads that far past a tile's edge. With 12.8 unit tiles and a border
// of 2, an item from 11 to 12 along x counts for tiles 0 and 1: (11 - 2) / 12.8 is below 1, (12 +
// 2) / 12.8 above it. An item wholly outside the grid gets an empty range from the clamping and
// adds nothing.
void TiledNavMesh::Signatures(const NavMeshInput& input, std::vector<uint64_t>& out) const {
    out.assign(static_cast<size_t>(tilesX_) * tilesZ_, kNavMeshHashSeed);
    const float border = borderCells_ * cellSize_;
    for (size_t i = 0; i < input.items.size(); ++i) {
        const NavMeshInput::Item& item = input.items[i];
        const int x0 = std::max(
            0, static_cast<int>(std::floor((item.min[0] - border - bmin_[0]) / tileSize_)));
        const int x1 =
            std::min(tilesX_ - 1,
                     static_cast<int>(std::floor((item.max[0] + border - bmin_[0]) / tileSize_)));
        const int z0 = std::max(
            0, static_cast<int>(std::floor((item.min[2] - border - bmin_[2]) / tileSize_)));
        const int z1 =
            std::min(tilesZ_ - 1,
                     static_cast<int>(std::floor((item.max[2] + border - bmin_[2]) / tileSize_)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // A sum, so that the order colliders are found in does not matter.
                out[static_cast<size_t>(z) * tilesX_ + x] +=
                    NavMeshHash(kNavMeshHashSeed, &item.hash, sizeof item.hash);
            }
    }
}

// Builds at most maxTiles stale tiles and returns how many it attempted. Pending tells that more
// are waiting; Replaced tells that the dtNavMesh object was exchanged or dropped, so a query
// initialised on the old one must be set up again.
int TiledNavMesh::Update(const NavMeshInput& input, const NavMeshAgent& agent, int maxTiles) {
    navmemory::Install();
    replaced_ = false;
    if (input.triangles.empty()) {
        replaced_ = mesh_ != nullptr;
        pending_ = false;
        mesh_.reset();
        tilesX_ = tilesZ_ = 0;
        return 0;
    }
    float bmin[3], bmax[3];
    rcCalcBounds(input.vertices.data(), static_cast<int>(input.vertices.size() / 3), bmin, bmax);
    bmax[1] += agent.height;  // room above the highest ground
    // The grid keeps while the ground stays inside it; ground coming or going within it only
    // rebuilds the tiles it covers.
    const bool inside = mesh_ && bmin[0] >= bmin_[0] && bmin[1] >= bmin_[1] &&
                        bmin[2] >= bmin_[2] && bmax[0] <= bmin_[0] + tilesX_ * tileSize_ &&
                        bmax[1] <= bmax_[1] && bmax[2] <= bmin_[2] + tilesZ_ * tileSize_;
    // Also taken when there is no mesh yet, or none since the ground vanished. The new mesh starts
    // without tiles; the loop below fills it within the same maxTiles budget.
    if (!inside) {
        // A margin round the ground: a little more ground later still fits.
        const float area = (bmax[0] - bmin[0]) * (bmax[2] - bmin[2]);
        cellSize_ = std::max(kCellSize, std::sqrt(area / kMaxCells));
        const float margin = kTileCells * cellSize_;
        bmin_[0] = bmin[0] - margin;
        bmin_[1] = bmin[1] - kGridMarginHeight;
        bmin_[2] = bmin[2] - margin;
        bmax_[0] = bmax[0] + margin;
        bmax_[1] = bmax[1] + kGridMarginHeight;
        bmax_[2] = bmax[2] + margin;
        replaced_ = true;
        if (!BuildAll(input, agent)) {
            mesh_.reset();
            return 0;
        }
    }
    // Needs the final grid origin, tile size and border, hence after any BuildAll.
    Signatures(input, wanted_);
    int built = 0;
    pending_ = false;
    for (int z = 0; z < tilesZ_; ++z)
        for (int x = 0; x < tilesX_; ++x) {
            const size_t i = static_cast<size_t>(z) * tilesX_ + x;
            if (wanted_[i] == built_[i]) continue;
            // Tested only on meeting another stale tile, so pending_ is never set when the budget
            // just sufficed. With three stale tiles and maxTiles 1, the first two calls leave it
            // true and the third clears it. Each call scans from the first tile again, passing
            // those already matched.
            if (built == maxTiles) {
                pending_ = true;
                return built;
            }
            BuildTile(input, agent, x, z);
            // Recorded whatever BuildTile returned: a tile without polygons is settled too, and
            // would otherwise be tried again at each call.
            built_[i] = wanted_[i];
            ++built;
        }
    if (built > 0) navmemory::KeepSpareBlocks(2);
    return built;
}

// Lays out the grid and an empty mesh from the bounds and cell size Update has just set; it builds
// no tile itself.
bool TiledNavMesh::BuildAll(const NavMeshInput& input, const NavMeshAgent& agent) {
    mesh_.reset();
    tileSize_ = kTileCells * cellSize_;
    // The agent's radius in cells plus 3: 0.5 / 0.4 rounds up to 2, giving 5 cells or 2 units.
    // Erosion and regions near a tile's edge thus see the ground beyond it, and neighbouring tiles
    // agree where they meet.
    borderCells_ = static_cast<int>(std::ceil(agent.radius / cellSize_)) + 3;
    // Rounded up, so the grid may reach past bmax_: 125.6 units at 12.8 a tile make 10 tiles, 128
    // units. Update therefore measures the far x and z sides by tile count.
    tilesX_ = std::max(1, static_cast<int>(std::ceil((bmax_[0] - bmin_[0]) / tileSize_)));
    tilesZ_ = std::max(1, static_cast<int>(std::ceil((bmax_[2] - bmin_[2]) / tileSize_)));
    const unsigned int tiles = NextPowerOfTwo(static_cast<unsigned int>(tilesX_ * tilesZ_));
    int tileBits = 0;
    while ((1u << tileBits) < tiles) ++tileBits;
    if (tileBits > 14) {
        std::fprintf(stderr, "navigation: the ground is too large for the mesh's tiles\n");
        return false;
    }
    dtNavMeshParams params{};
    rcVcopy(params.orig, bmin_);
    params.tileWidth = tileSize_;
    params.tileHeight = tileSize_;
    params.maxTiles = static_cast<int>(tiles);
    // Tile and polygon indices share 22 bits of a polygon reference, as Detour wants at least 10
    // of the 32 for its salt. 400 tiles round up to 512, which takes 9 bits and leaves 13, or 8192
    // polygons a tile; at the limit of 14 bits 256 remain.
    params.maxPolys = 1 << (22 - tileBits);
    NavMeshData mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) return false;
    mesh_ = std::move(mesh);
    // Every tile is still to build (no signature sums to this).
    built_.assign(static_cast<size_t>(tilesX_) * tilesZ_, 0);
    (void)input;
    (void)agent;
    return true;
}

// Identifies a tile's baked data by its inputs: content signature, place, grid and agent. The
// simplification, region and detail settings in BuildTileData are not hashed, so changing one of
// them calls for a new kTileFormat.
uint64_t TiledNavMesh::TileKey(const NavMeshAgent& agent, int tx, int tz) const {
    uint64_t h = NavMeshHash(kNavMeshHashSeed, &kTileFormat, sizeof kTileFormat);
    const uint64_t signature = wanted_[static_cast<size_t>(tz) * tilesX_ + tx];
    h = NavMeshHash(h, &signature, sizeof signature);
    const int cell[4] = {tx, tz, borderCells_, kTileCells};
    h = NavMeshHash(h, cell, sizeof cell);
    const float grid[6] = {bmin_[0], bmin_[1], bmin_[2], bmax_[1], cellSize_, kCellHeight};
    h = NavMeshHash(h, grid, sizeof grid);
    const float body[4] = {agent.radius, agent.height, agent.climb, agent.maxSlope};
    return NavMeshHash(h, body, sizeof body);
}

bool TiledNavMesh::BuildTile(const NavMeshInput& in, const NavMeshAgent& agent, int tx, int tz) {
    // Detour refuses to add a tile where one already stands, so the old one goes first. Its data
    // is freed with it, having been added with DT_TILE_FREE_DATA.
    mesh_->removeTile(mesh_->getTileRefAt(tx, tz, 0), nullptr, nullptr);
    const uint64_t key = TileKey(agent, tx, tz);
    std::span<const unsigned char> baked;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (navcache::Find(key, baked)) {
        if (baked.empty()) return false;  // baked as a tile without polygons
        dataSize = static_cast<int>(baked.size());
        // The mesh needs its own copy from dtAlloc: Detour writes links into a tile's data and
        // later releases it with dtFree.
        data = static_cast<unsigned char*>(dtAlloc(baked.size(), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, baked.data(), baked.size());
    } else {
        navcache::CountMiss();
        const TileResult result = BuildTileData(in, agent, tx, tz, data, dataSize);
        // An empty result is kept as well, so that the next lookup skips the Recast work; a failed
        // one is not.
        if (result == TileResult::Empty) navcache::Keep(key, nullptr, 0);
        if (result != TileResult::Built) return false;
        // Before addTile, which writes this mesh's links into the buffer.
        navcache::Keep(key, data, static_cast<size_t>(dataSize));
    }
    // Detour owns the data only once this succeeds; until then it is ours to free.
    if (dtStatusFailed(mesh_->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

// Runs the Recast steps for one tile. Only Built leaves a buffer in data; Empty means there is
// nothing to walk on here, and Failed that a step broke off.
TiledNavMesh::TileResult TiledNavMesh::BuildTileData(const NavMeshInput& in,
                                                     const NavMeshAgent& agent, int tx, int tz,
                                                     unsigned char*& data, int& dataSize) {
    rcConfig cfg{};
    cfg.cs = cellSize_;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = agent.maxSlope;
    // Height and radius round up and climb rounds down, so the mesh never promises more than the
    // agent can do: a height of 2 is 20 cells, a climb of 0.45 only 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(agent.height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(agent.climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(agent.radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4 * 4;  // cells; smaller islands are noise
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = kTileCells;
    cfg.borderSize = borderCells_;
    // The tile with its border on both sides: 32 + 2 * 5 = 42 cells. At 0.4 a cell, tile 1 runs
    // from 10.8 to 27.6 units past the grid's origin.
    cfg.width = cfg.height = kTileCells + 2 * borderCells_;
    const float border = borderCells_ * cfg.cs;
    cfg.bmin[0] = bmin_[0] + tx * tileSize_ - border;
    cfg.bmin[1] = bmin_[1];
    cfg.bmin[2] = bmin_[2] + tz * tileSize_ - border;
    cfg.bmax[0] = bmin_[0] + (tx + 1) * tileSize_ + border;
    cfg.bmax[1] = bmax_[1];
    cfg.bmax[2] = bmin_[2] + (tz + 1) * tileSize_ + border;

    // The triangles of the ground items reaching into the tile.
    tileTriangles_.clear();
    for (const NavMeshInput::Item& item : in.items)
        if (item.obstacle < 0 && Overlaps(item, cfg.bmin, cfg.bmax))
            tileTriangles_.insert(
                tileTriangles_.end(), in.triangles.begin() + item.firstTriangle * 3,
                in.triangles.begin() + (item.firstTriangle + item.triangleCount) * 3);
    const int ntris = static_cast<int>(tileTriangles_.size() / 3);
    if (ntris == 0) return TileResult::Empty;
    const int nverts = static_cast<int>(in.vertices.size() / 3);

    // Declared before the scratch data, so that data is freed while the scope still stands.
    navmemory::BuildScope scope;
    rcContext ctx(false);
    Scratch s;
    if (!s.solid || !s.compact || !s.contours || !s.mesh || !s.detail) return TileResult::Failed;
    if (!rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return TileResult::Failed;
    // Zero is RC_NULL_AREA. The marking below only raises triangles within the slope limit, so
    // steep ones stay unwalkable but are still rasterized.
    areas_.assign(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts,
                            tileTriangles_.data(), ntris, areas_.data());
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, tileTriangles_.data(),
                              areas_.data(), ntris, *s.solid, cfg.walkableClimb))
        return TileResult::Failed;
    // First of the three filters, as it makes low steps walkable; run later, it could bring back
    // spans the other two had ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid,
                                   *s.compact))
        return TileResult::Failed;

    // Obstacles block the ground from an agent's height below them to their top; the erosion
    // after this keeps the agent's radius off them as well as off the ground's edges.
    for (const NavMeshInput::Item& item : in.items) {
        if (item.obstacle < 0 || !Overlaps(item, cfg.bmin, cfg.bmax)) continue;
        const NavMeshInput::Obstacle& o = in.obstacles[static_cast<size_t>(item.obstacle)];
        // For an agent 2 high over ground at 0, an obstacle with its bottom at 1.5 blocks from
        // -0.5 and closes the ground; one at 2.5 blocks from 0.5 and can be walked under.
        rcMarkConvexPolyArea(&ctx, &in.corners[static_cast<size_t>(o.firstCorner) * 3],
                             o.cornerCount, o.bottom - agent.height, o.top, RC_NULL_AREA,
                             *s.compact);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.compact)) return TileResult::Failed;

    if (!rcBuildDistanceField(&ctx, *s.compact)) return TileResult::Failed;
    // Uses the distance field built just above. The border cells get no walkable region, so the
    // polygons stop at the tile's own edge.
    if (!rcBuildRegions(&ctx, *s.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return TileResult::Failed;
    if (!rcBuildContours(&ctx, *s.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours))
        return TileResult::Failed;
    if (!rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.mesh))
        return TileResult::Failed;
    // Slopes, obstacles or erosion left nothing. Detour would reject a tile without polygons,
    // which would then count as failed and not be cached as empty.
    if (s.mesh->npolys == 0) return TileResult::Empty;
    if (!rcBuildPolyMeshDetail(&ctx, *s.mesh, *s.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *s.detail))
        return TileResult::Failed;

    for (int i = 0; i < s.mesh->npolys; ++i) {
        if (s.mesh->areas[i] == RC_WALKABLE_AREA) s.mesh->areas[i] = kGroundArea;
        // Area 0 gives flag 1, the bit that a query's areaMask must include to walk here.
        s.mesh->flags[i] = static_cast<unsigned short>(kGroundFlag << s.mesh->areas[i]);
    }

    dtNavMeshCreateParams params{};
    params.verts = s.mesh->verts;
    params.vertCount = s.mesh->nverts;
    params.polys = s.mesh->polys;
    params.polyAreas = s.mesh->areas;
    params.polyFlags = s.mesh->flags;
    params.polyCount = s.mesh->npolys;
    params.nvp = s.mesh->nvp;
    params.detailMeshes = s.detail->meshes;
    params.detailVerts = s.detail->verts;
    params.detailVertsCount = s.detail->nverts;
    params.detailTris = s.detail->tris;
    params.detailTriCount = s.detail->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = agent.height;
    params.walkableRadius = agent.radius;
    params.walkableClimb = agent.climb;
    params.tileX = tx;
    // Detour calls the grid's second axis y; here it is z.
    params.tileY = tz;
    params.tileLayer = 0;
    // The mesh's own bounds, not cfg's: Recast has already taken the border off them.
    rcVcopy(params.bmin, s.mesh->bmin);
    rcVcopy(params.bmax, s.mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        std::fprintf(stderr, "navigation: a tile of the mesh is too large\n");
        return TileResult::Failed;
    }
    return TileResult::Built;
}

}  // namespace platform
