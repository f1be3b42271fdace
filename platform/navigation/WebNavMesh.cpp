// The web's navigation: NavMesh over the portable WalkableGrid, as Detour has no web build
// here. The walkable ground is collected as the desktop's NavMeshBuilder::Collect does; keep
// the two alike (the grid's tests build it from the desktop's collector).
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/WalkableGrid.h"
#include "platform/physics/Collider.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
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
    std::vector<float> footprint;
    Footprint(points, footprint);
    if (footprint.size() < 9) return;  // degenerate: no area on the ground
    NavMeshInput::Obstacle o;
    o.firstCorner = static_cast<int>(in.corners.size() / 3);
    o.cornerCount = static_cast<int>(footprint.size() / 3);
    in.corners.insert(in.corners.end(), footprint.begin(), footprint.end());
    Vector3 min, max;
    c.WorldBounds(min, max);
    o.bottom = min.y;
    o.top = max.y;
    in.obstacles.push_back(std::move(o));
}

// How far from the ground a query point may be, as on the desktop.
constexpr Vector3 kSearchExtents{8.0f, 50.0f, 8.0f};

struct Navigation {
    const World* world = nullptr;
    uint64_t builtVersion = 0;
    int buildCount = 0;
    NavMeshInput input;
    WalkableGrid grid;
};

// As on the desktop: an entry stays until a world at the same address installs again.
std::vector<std::unique_ptr<Navigation>>& Registry() {
    static auto* registry = new std::vector<std::unique_ptr<Navigation>>();  // never destroyed
    return *registry;
}

Navigation* Current() {
    const World* world = World::Current();
    if (!world) return nullptr;
    for (auto& n : Registry())
        if (n->world == world) return n.get();
    return nullptr;
}

WalkableGrid* Ready(Navigation* nav) {
    if (!nav) return nullptr;
    if (nav->builtVersion != Collider::NavigationVersion()) {
        nav->builtVersion = Collider::NavigationVersion();
        ++nav->buildCount;
        NavMeshBuilder::Collect(*nav->world, nav->input);
        nav->grid.Build(nav->input, NavMeshAgent{});
        nav->input = {};
    }
    return nav->grid.Empty() ? nullptr : &nav->grid;
}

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

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    path.Clear();
    WalkableGrid* grid = Ready(Current());
    if (!grid || !(areaMask & 1)) return false;  // the ground is area 0
    path.status_ = grid->FindPath(from, to, kSearchExtents, path.corners_);
    return path.status_ != NavMeshPathStatus::PathInvalid;
}

bool NavMesh::SamplePosition(Vector3 position, Vector3& result, float maxDistance) {
    const WalkableGrid* grid = Ready(Current());
    Vector3 nearest;
    if (!grid || !(maxDistance > 0) ||
        !grid->Nearest(position, {maxDistance, maxDistance, maxDistance}, nearest) ||
        Vector3::Distance(nearest, position) > maxDistance)
        return false;
    result = nearest;
    return true;
}

bool NavMesh::Rebuild() {
    return Ready(Current()) != nullptr;
}

int NavMesh::BuildCount() {
    const Navigation* nav = Current();
    return nav ? nav->buildCount : 0;
}

void InstallNavigation(World& world) {
    auto& registry = Registry();
    std::erase_if(registry, [&](const auto& n) { return n->world == &world; });
    auto nav = std::make_unique<Navigation>();
    nav->world = &world;
    registry.push_back(std::move(nav));
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
