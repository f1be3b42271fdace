#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/World.h"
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

// Convex hull on the ground plane (x, z), counter-clockwise; Andrew's monotone chain.
void Footprint(std::vector<Vector3>& points, std::vector<float>& out) {
    std::sort(points.begin(), points.end(),
              [](Vector3 p, Vector3 q) { return p.x < q.x || (p.x == q.x && p.z < q.z); });
    auto cross = [](Vector3 o, Vector3 p, Vector3 q) {
        return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x);
    };
    std::vector<Vector3> hull(points.size() * 2);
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
    out.clear();
    for (size_t i = 0; i < k; ++i) out.insert(out.end(), {hull[i].x, 0.0f, hull[i].z});
}

void AddObstacle(NavMeshInput& in, const Collider& c, const ColliderGeometry& g) {
    std::vector<Vector3> points;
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
    Footprint(points, o.footprint);
    if (o.footprint.size() < 9) return;  // degenerate: no area on the ground
    Vector3 min, max;
    c.WorldBounds(min, max);
    o.bottom = min.y;
    o.top = max.y;
    in.obstacles.push_back(std::move(o));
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

}  // namespace

void NavMeshBuilder::Collect(const World& world, NavMeshInput& input) {
    input = {};
    std::vector<Collider*> colliders;
    world.FindObjectsOfType(colliders);
    for (const Collider* c : colliders) {
        if (!c->IsActiveAndEnabled() || c->isTrigger) continue;
        const ColliderGeometry g = c->WorldGeometry();
        if (c->walkable) {
            if (g.kind == ColliderGeometry::Kind::Box)
                AddBox(input, g);
            else
                AddRound(input, g);
        } else if (!c->AttachedRigidbody()) {
            AddObstacle(input, *c, g);
        }
    }
}

NavMeshData NavMeshBuilder::Build(const NavMeshInput& in, const NavMeshAgent& agent) {
    const int nverts = static_cast<int>(in.vertices.size() / 3);
    const int ntris = static_cast<int>(in.triangles.size() / 3);
    if (ntris == 0) return nullptr;

    rcConfig cfg{};
    rcCalcBounds(in.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += agent.height;  // room above the highest ground
    const float area = (cfg.bmax[0] - cfg.bmin[0]) * (cfg.bmax[2] - cfg.bmin[2]);
    cfg.cs = std::max(kCellSize, std::sqrt(area / kMaxCells));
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
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Scratch s;
    if (!s.solid || !s.compact || !s.contours || !s.mesh || !s.detail) return nullptr;
    if (!rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return nullptr;
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nverts,
                            in.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nverts, in.triangles.data(), areas.data(),
                              ntris, *s.solid, cfg.walkableClimb))
        return nullptr;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid,
                                   *s.compact))
        return nullptr;

    // Obstacles block the ground from an agent's height below them to their top; the erosion
    // after this keeps the agent's radius off them as well as off the ground's edges.
    for (const NavMeshInput::Obstacle& o : in.obstacles)
        rcMarkConvexPolyArea(&ctx, o.footprint.data(), static_cast<int>(o.footprint.size() / 3),
                             o.bottom - agent.height, o.top, RC_NULL_AREA, *s.compact);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.compact)) return nullptr;

    if (!rcBuildDistanceField(&ctx, *s.compact)) return nullptr;
    if (!rcBuildRegions(&ctx, *s.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return nullptr;
    if (!rcBuildContours(&ctx, *s.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours))
        return nullptr;
    if (!rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.mesh)) return nullptr;
    if (s.mesh->npolys == 0) return nullptr;
    if (!rcBuildPolyMeshDetail(&ctx, *s.mesh, *s.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *s.detail))
        return nullptr;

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
    rcVcopy(params.bmin, s.mesh->bmin);
    rcVcopy(params.bmax, s.mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        std::fprintf(stderr, "navigation: the mesh is too large for one tile\n");
        return nullptr;
    }
    NavMeshData mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    return mesh;
}

}  // namespace platform
