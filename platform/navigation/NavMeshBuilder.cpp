#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/World.h"
#include "platform/navigation/NavMeshMemory.h"
#include "platform/physics/Collider.h"

namespace platform {

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

constexpr float kPi = 3.14159265358979f;
// The ground's single area and the filter flag it carries (area bit 0).
constexpr unsigned char kGroundArea = 0;
constexpr unsigned short kGroundFlag = 1;
// Fine cells for a farm-sized level, coarser ones for a huge one, so a build stays quick.
constexpr float kCellSize = 0.4f;
constexpr float kCellHeight = 0.1f;
constexpr float kMaxCells = 1.0e6f;
// Cells along a tile's side: small enough that a change rebuilds well under a millisecond.
constexpr int kTileCells = 32;
constexpr float kGridMarginHeight = 4.0f;

// Adds a triangle wound so that its normal points away from `inside` (Recast takes a
// triangle as ground when its normal points up).
void AddTriangle(NavMeshInput& in, Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
    const Vector3 n = Vector3::Cross(b - a, c - a);
    const Vector3 out = (a + b + c) / 3.0f - inside;
    if (Vector3::Dot(n, out) < 0) std::swap(b, c);
    const int base = static_cast<int>(in.vertices.size() / 3);
    for (Vector3 v : {a, b, c}) in.vertices.insert(in.vertices.end(), {v.x, v.y, v.z});
    in.triangles.insert(in.triangles.end(), {base, base + 1, base + 2});
}

void BoxCorners(const ColliderGeometry& g, Vector3 (&corners)[8]) {
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{(i & 1) ? g.halfExtents.x : -g.halfExtents.x,
                            (i & 2) ? g.halfExtents.y : -g.halfExtents.y,
                            (i & 4) ? g.halfExtents.z : -g.halfExtents.z};
        corners[i] = g.center + g.rotation * local;
    }
}

void AddBox(NavMeshInput& in, const ColliderGeometry& g) {
    Vector3 c[8];
    BoxCorners(g, c);
    // Each face as two triangles, by the corner bits that stay fixed on it.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        AddTriangle(in, c[f[0]], c[f[1]], c[f[2]], g.center);
        AddTriangle(in, c[f[0]], c[f[2]], c[f[3]], g.center);
    }
}

// A sphere or capsule as a coarse ring mesh: two hemispheres joined by the cylinder.
void AddRound(NavMeshInput& in, const ColliderGeometry& g) {
    constexpr int kSegments = 12, kRings = 6;  // rings per hemisphere
    Vector3 axis, u, v;
    const int a = g.kind == ColliderGeometry::Kind::Capsule ? g.axis : 1;
    (a == 0 ? axis.x : a == 1 ? axis.y : axis.z) = 1;
    (a == 0 ? u.y : a == 1 ? u.z : u.x) = 1;
    v = Vector3::Cross(axis, u);
    const float half = g.kind == ColliderGeometry::Kind::Capsule ? g.halfHeight : 0;
    auto point = [&](int ring, int seg) {
        // ring 0 .. 2 * kRings + 1: bottom pole to top pole, the cylinder between kRings and
        // kRings + 1.
        const bool top = ring > kRings;
        const float phi = (top ? ring - 1 : ring) * (kPi / (2 * kRings)) - kPi / 2;
        const float theta = seg * (2 * kPi / kSegments);
        const Vector3 local =
            axis * (std::sin(phi) * g.radius + (top ? half : -half)) +
            (u * std::cos(theta) + v * std::sin(theta)) * std::cos(phi) * g.radius;
        return g.center + g.rotation * local;
    };
    for (int ring = 0; ring < 2 * kRings + 1; ++ring)
        for (int seg = 0; seg < kSegments; ++seg) {
            const Vector3 p00 = point(ring, seg), p01 = point(ring, seg + 1);
            const Vector3 p10 = point(ring + 1, seg), p11 = point(ring + 1, seg + 1);
            if (ring > 0) AddTriangle(in, p00, p01, p11, g.center);
            if (ring < 2 * kRings) AddTriangle(in, p00, p11, p10, g.center);
        }
}

// Convex hull on the ground plane (x, z), counter-clockwise; Andrew's monotone chain. The
// corners are appended to `out`; returns how many.
int Footprint(std::vector<Vector3>& points, std::vector<Vector3>& hull, std::vector<float>& out) {
    std::sort(points.begin(), points.end(),
              [](Vector3 p, Vector3 q) { return p.x < q.x || (p.x == q.x && p.z < q.z); });
    auto cross = [](Vector3 o, Vector3 p, Vector3 q) {
        return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x);
    };
    hull.resize(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    if (k > 1) --k;  // the last point repeats the first
    for (size_t i = 0; i < k; ++i) out.insert(out.end(), {hull[i].x, 0.0f, hull[i].z});
    return static_cast<int>(k);
}

uint64_t Hash(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
constexpr uint64_t kHashSeed = 14695981039346656037ull;

void AddObstacle(NavMeshInput& in, const Collider& c, const ColliderGeometry& g) {
    std::vector<Vector3>& points = in.points;
    points.clear();
    if (g.kind == ColliderGeometry::Kind::Sphere) {
        // The circumscribed octagon.
        const float r = g.radius / std::cos(kPi / 8);
        for (int i = 0; i < 8; ++i)
            points.push_back(g.center +
                             Vector3{std::cos(i * kPi / 4) * r, 0, std::sin(i * kPi / 4) * r});
    } else {
        ColliderGeometry box = g;
        if (g.kind == ColliderGeometry::Kind::Capsule) {
            box.halfExtents = {g.radius, g.radius, g.radius};
            (g.axis == 0   ? box.halfExtents.x
             : g.axis == 1 ? box.halfExtents.y
                           : box.halfExtents.z) += g.halfHeight;
        }
        Vector3 corners[8];
        BoxCorners(box, corners);
        points.assign(corners, corners + 8);
    }
    NavMeshInput::Obstacle o;
    o.firstCorner = static_cast<int>(in.corners.size() / 3);
    o.cornerCount = Footprint(points, in.hull, in.corners);
    if (o.cornerCount < 3) {  // degenerate: no area on the ground
        in.corners.resize(static_cast<size_t>(o.firstCorner) * 3);
        return;
    }
    Vector3 min, max;
    c.WorldBounds(min, max);
    o.bottom = min.y;
    o.top = max.y;
    NavMeshInput::Item item;
    item.obstacle = static_cast<int>(in.obstacles.size());
    item.min[0] = item.max[0] = in.corners[o.firstCorner * 3];
    item.min[2] = item.max[2] = in.corners[o.firstCorner * 3 + 2];
    for (int i = 0; i < o.cornerCount; ++i) {
        const float* v = &in.corners[(o.firstCorner + i) * 3];
        item.min[0] = std::min(item.min[0], v[0]);
        item.max[0] = std::max(item.max[0], v[0]);
        item.min[2] = std::min(item.min[2], v[2]);
        item.max[2] = std::max(item.max[2], v[2]);
    }
    item.min[1] = o.bottom;
    item.max[1] = o.top;
    item.hash = Hash(kHashSeed, &in.corners[o.firstCorner * 3], sizeof(float) * 3 * o.cornerCount);
    item.hash = Hash(item.hash, &o.bottom, sizeof(float));
    item.hash = Hash(item.hash, &o.top, sizeof(float));
    in.obstacles.push_back(o);
    in.items.push_back(item);
}

// The ground item of the triangles from `firstTriangle` on.
void AddGroundItem(NavMeshInput& in, int firstTriangle) {
    NavMeshInput::Item item;
    item.firstTriangle = firstTriangle;
    item.triangleCount = static_cast<int>(in.triangles.size() / 3) - firstTriangle;
    if (item.triangleCount == 0) return;
    const float* first = &in.vertices[in.triangles[firstTriangle * 3] * 3];
    for (int k = 0; k < 3; ++k) item.min[k] = item.max[k] = first[k];
    uint64_t h = kHashSeed;
    for (int t = firstTriangle * 3; t < static_cast<int>(in.triangles.size()); ++t) {
        const float* v = &in.vertices[in.triangles[t] * 3];
        for (int k = 0; k < 3; ++k) {
            item.min[k] = std::min(item.min[k], v[k]);
            item.max[k] = std::max(item.max[k], v[k]);
        }
        h = Hash(h, v, sizeof(float) * 3);
    }
    item.hash = h;
    in.items.push_back(item);
}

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

bool Overlaps(const NavMeshInput::Item& item, const float* min, const float* max) {
    return item.min[0] <= max[0] && item.max[0] >= min[0] && item.min[2] <= max[2] &&
           item.max[2] >= min[2];
}

unsigned int NextPowerOfTwo(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

void NavMeshInput::Clear() {
    vertices.clear();
    triangles.clear();
    obstacles.clear();
    corners.clear();
    items.clear();
}

void NavMeshBuilder::Collect(const World& world, NavMeshInput& input) {
    input.Clear();
    input.colliders.clear();
    world.FindObjectsOfType(input.colliders);
    for (const Collider* c : input.colliders) {
        if (!c->IsActiveAndEnabled() || c->isTrigger) continue;
        const ColliderGeometry g = c->WorldGeometry();
        if (c->walkable) {
            const int first = static_cast<int>(input.triangles.size() / 3);
            if (g.kind == ColliderGeometry::Kind::Box)
                AddBox(input, g);
            else
                AddRound(input, g);
            AddGroundItem(input, first);
        } else if (!c->AttachedRigidbody()) {
            AddObstacle(input, *c, g);
        }
    }
    input.colliders.clear();
}

TiledNavMesh::TiledNavMesh() {
    navmemory::Install();
}
TiledNavMesh::~TiledNavMesh() = default;

void TiledNavMesh::Signatures(const NavMeshInput& input, std::vector<uint64_t>& out) const {
    out.assign(static_cast<size_t>(tilesX_) * tilesZ_, kHashSeed);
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
                    Hash(kHashSeed, &item.hash, sizeof item.hash);
            }
    }
}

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
    Signatures(input, wanted_);
    int built = 0;
    pending_ = false;
    for (int z = 0; z < tilesZ_; ++z)
        for (int x = 0; x < tilesX_; ++x) {
            const size_t i = static_cast<size_t>(z) * tilesX_ + x;
            if (wanted_[i] == built_[i]) continue;
            if (built == maxTiles) {
                pending_ = true;
                return built;
            }
            BuildTile(input, agent, x, z);
            built_[i] = wanted_[i];
            ++built;
        }
    if (built > 0) navmemory::KeepSpareBlocks(2);
    return built;
}

bool TiledNavMesh::BuildAll(const NavMeshInput& input, const NavMeshAgent& agent) {
    mesh_.reset();
    tileSize_ = kTileCells * cellSize_;
    borderCells_ = static_cast<int>(std::ceil(agent.radius / cellSize_)) + 3;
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

bool TiledNavMesh::BuildTile(const NavMeshInput& in, const NavMeshAgent& agent, int tx, int tz) {
    mesh_->removeTile(mesh_->getTileRefAt(tx, tz, 0), nullptr, nullptr);

    rcConfig cfg{};
    cfg.cs = cellSize_;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = agent.maxSlope;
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
    if (ntris == 0) return false;
    const int nverts = static_cast<int>(in.vertices.size() / 3);

    navmemory::BuildScope scope;
    rcContext ctx(false);
    Scratch s;
    if (!s.solid || !s.compact || !s.contours || !s.mesh || !s.detail) return false;
    if (!rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return false;
    areas_.assign(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts,
                            tileTriangles_.data(), ntris, areas_.data());
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, tileTriangles_.data(),
                              areas_.data(), ntris, *s.solid, cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid,
                                   *s.compact))
        return false;

    // Obstacles block the ground from an agent's height below them to their top; the erosion
    // after this keeps the agent's radius off them as well as off the ground's edges.
    for (const NavMeshInput::Item& item : in.items) {
        if (item.obstacle < 0 || !Overlaps(item, cfg.bmin, cfg.bmax)) continue;
        const NavMeshInput::Obstacle& o = in.obstacles[static_cast<size_t>(item.obstacle)];
        rcMarkConvexPolyArea(&ctx, &in.corners[static_cast<size_t>(o.firstCorner) * 3],
                             o.cornerCount, o.bottom - agent.height, o.top, RC_NULL_AREA,
                             *s.compact);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.compact)) return false;

    if (!rcBuildDistanceField(&ctx, *s.compact)) return false;
    if (!rcBuildRegions(&ctx, *s.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return false;
    if (!rcBuildContours(&ctx, *s.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours))
        return false;
    if (!rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.mesh)) return false;
    if (s.mesh->npolys == 0) return false;
    if (!rcBuildPolyMeshDetail(&ctx, *s.mesh, *s.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *s.detail))
        return false;

    for (int i = 0; i < s.mesh->npolys; ++i) {
        if (s.mesh->areas[i] == RC_WALKABLE_AREA) s.mesh->areas[i] = kGroundArea;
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
    params.walkableHeight = agent.height;
    params.walkableRadius = agent.radius;
    params.walkableClimb = agent.climb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, s.mesh->bmin);
    rcVcopy(params.bmax, s.mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        std::fprintf(stderr, "navigation: a tile of the mesh is too large\n");
        return false;
    }
    if (dtStatusFailed(mesh_->addTile(data, dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

}  // namespace platform
