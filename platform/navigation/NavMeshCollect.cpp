// What a navigation mesh is built from, collected the same way for Detour on the desktop and
// for the walkable grid on the web: the walkable colliders' triangles and the footprints of
// the solid obstacles, each with its bounds and signature.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/physics/Collider.h"

namespace platform {

// Folds each byte in order, so the result of one call can be passed as `h` to the next and several
// fields become one signature. Zero bytes leave `h` as it was.
uint64_t NavMeshHash(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a triangle wound so that its normal points away from `inside` (Recast takes a
// triangle as ground when its normal points up).
void AddTriangle(NavMeshInput& in, Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
    const Vector3 n = Vector3::Cross(b - a, c - a);
    // From `inside` to the triangle's centroid. This points outwards because the shapes passed in
    // are convex and `inside` is their center.
    const Vector3 out = (a + b + c) / 3.0f - inside;
    // Swapping two corners reverses the normal. A triangle without area has a zero normal and
    // keeps its order.
    if (Vector3::Dot(n, out) < 0) std::swap(b, c);
    // Vertices are not shared between triangles: each one appends its own three. With 18 floats
    // stored, `base` is 6 and the new indices are 6, 7 and 8.
    const int base = static_cast<int>(in.vertices.size() / 3);
    for (Vector3 v : {a, b, c}) in.vertices.insert(in.vertices.end(), {v.x, v.y, v.z});
    in.triangles.insert(in.triangles.end(), {base, base + 1, base + 2});
}

// The bits of a corner's index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
// (binary 101) is thus +x, -y, +z. The face table in AddBox depends on this numbering.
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
    // Neighbouring corners in a row of the table differ in one bit, so a row runs round its face
    // and the diagonal from the first to the third corner splits it properly. In {0, 2, 6, 4} bit
    // 0 is clear throughout: the -x face. The winding of the rows doesn't matter, as AddTriangle
    // settles it.
    for (const auto& f : kFaces) {
        AddTriangle(in, c[f[0]], c[f[1]], c[f[2]], g.center);
        AddTriangle(in, c[f[0]], c[f[2]], c[f[3]], g.center);
    }
}

// A sphere or capsule as a coarse ring mesh: two hemispheres joined by the cylinder.
void AddRound(NavMeshInput& in, const ColliderGeometry& g) {
    // This gives 12 * 24 = 288 triangles per shape: 13 bands of two triangles per segment, less
    // one at each pole. The vertices lie on the true surface, so the flat faces run slightly
    // inside it.
    constexpr int kSegments = 12, kRings = 6;  // rings per hemisphere
    Vector3 axis, u, v;
    const int a = g.kind == ColliderGeometry::Kind::Capsule ? g.axis : 1;
    (a == 0 ? axis.x : a == 1 ? axis.y : axis.z) = 1;
    (a == 0 ? u.y : a == 1 ? u.z : u.x) = 1;
    // Completes a right-angled frame: `u` and `v` span the circle of each ring, `axis` runs from
    // pole to pole. A sphere uses y as its axis.
    v = Vector3::Cross(axis, u);
    const float half = g.kind == ColliderGeometry::Kind::Capsule ? g.halfHeight : 0;
    auto point = [&](int ring, int seg) {
        // ring 0 .. 2 * kRings + 1: bottom pole to top pole, the cylinder between kRings and
        // kRings + 1.
        const bool top = ring > kRings;
        // Steps of 15 degrees from -90 to 90. Rings 6 and 7 both get 0 degrees, the equator, and
        // differ only by `half`, which makes the band between them the cylinder. For a sphere
        // `half` is 0 and that band has no area.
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
            // At the bottom pole p00 and p01 coincide, at the top pole p10 and p11 do, so the
            // triangle that would use both is left out there.
            if (ring > 0) AddTriangle(in, p00, p01, p11, g.center);
            if (ring < 2 * kRings) AddTriangle(in, p00, p11, p10, g.center);
        }
}

// Convex hull on the ground plane (x, z), counter-clockwise; Andrew's monotone chain. The
// corners are appended to `out`; returns how many.
int Footprint(std::vector<Vector3>& points, std::vector<Vector3>& hull, std::vector<float>& out) {
    // The chain below needs the points ordered by x, then z. This reorders the caller's `points`,
    // of which there must be at least one.
    std::sort(points.begin(), points.end(),
              [](Vector3 p, Vector3 q) { return p.x < q.x || (p.x == q.x && p.z < q.z); });
    // Positive when o, p, q turn left in the (x, z) plane, zero when they are in line or two
    // coincide.
    auto cross = [](Vector3 o, Vector3 p, Vector3 q) {
        return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x);
    };
    hull.resize(points.size() * 2);
    size_t k = 0;
    // Lower chain. Popping on zero as well drops repeated and collinear points, so the eight
    // corners of an unrotated box, stacked in pairs, leave four.
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Upper chain, walking back from the last point but one. `lower` keeps the pops from eating
    // into the finished lower chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    if (k > 1) --k;  // the last point repeats the first
    // The height is written as 0 because the obstacle's `bottom` and `top` carry it.
    for (size_t i = 0; i < k; ++i) out.insert(out.end(), {hull[i].x, 0.0f, hull[i].z});
    return static_cast<int>(k);
}

void AddObstacle(NavMeshInput& in, const Collider& c, const ColliderGeometry& g) {
    std::vector<Vector3>& points = in.points;
    points.clear();
    if (g.kind == ColliderGeometry::Kind::Sphere) {
        // The circumscribed octagon.
        const float r = g.radius / std::cos(kPi / 8);
        // Dividing the radius by cos(22.5 degrees) puts the octagon's edges, not its corners, on
        // the circle: radius 1 gives corners at about 1.082. With corners on the circle, slivers
        // of the sphere would stick out of the footprint.
        for (int i = 0; i < 8; ++i)
            points.push_back(g.center +
                             Vector3{std::cos(i * kPi / 4) * r, 0, std::sin(i * kPi / 4) * r});
    } else {
        ColliderGeometry box = g;
        if (g.kind == ColliderGeometry::Kind::Capsule) {
            // A capsule is replaced by the box around it. Radius 0.5 and half height 1 along y
            // give half extents of 0.5, 1.5, 0.5.
            box.halfExtents = {g.radius, g.radius, g.radius};
            (g.axis == 0   ? box.halfExtents.x
             : g.axis == 1 ? box.halfExtents.y
                           : box.halfExtents.z) += g.halfHeight;
        }
        Vector3 corners[8];
        // All eight corners go to the hull, since a tilted box can cast a footprint of up to six
        // corners.
        BoxCorners(box, corners);
        points.assign(corners, corners + 8);
    }
    NavMeshInput::Obstacle o;
    o.firstCorner = static_cast<int>(in.corners.size() / 3);
    o.cornerCount = Footprint(points, in.hull, in.corners);
    if (o.cornerCount < 3) {  // degenerate: no area on the ground
        // Footprint has already appended its corners; take them back so that `corners` holds only
        // those of stored obstacles.
        in.corners.resize(static_cast<size_t>(o.firstCorner) * 3);
        return;
    }
    Vector3 min, max;
    c.WorldBounds(min, max);
    o.bottom = min.y;
    o.top = max.y;
    NavMeshInput::Item item;
    // The index the obstacle gets from the push_back below.
    item.obstacle = static_cast<int>(in.obstacles.size());
    // `min` and `max` have no initial values, so they start from the first corner before the loop
    // widens them.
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
    // The signature covers the raw bytes of the corners and the height range, so a move or a
    // change of size alters it, however small.
    item.hash = NavMeshHash(kNavMeshHashSeed, &in.corners[o.firstCorner * 3],
                            sizeof(float) * 3 * o.cornerCount);
    item.hash = NavMeshHash(item.hash, &o.bottom, sizeof(float));
    item.hash = NavMeshHash(item.hash, &o.top, sizeof(float));
    in.obstacles.push_back(o);
    in.items.push_back(item);
}

// The ground item of the triangles from `firstTriangle` on.
void AddGroundItem(NavMeshInput& in, int firstTriangle) {
    NavMeshInput::Item item;
    item.firstTriangle = firstTriangle;
    // Takes everything up to the end of `triangles`, so this has to run before another collider's
    // triangles are added.
    item.triangleCount = static_cast<int>(in.triangles.size() / 3) - firstTriangle;
    // Without triangles there is no first vertex to read below.
    if (item.triangleCount == 0) return;
    const float* first = &in.vertices[in.triangles[firstTriangle * 3] * 3];
    for (int k = 0; k < 3; ++k) item.min[k] = item.max[k] = first[k];
    uint64_t h = kNavMeshHashSeed;
    for (int t = firstTriangle * 3; t < static_cast<int>(in.triangles.size()); ++t) {
        const float* v = &in.vertices[in.triangles[t] * 3];
        for (int k = 0; k < 3; ++k) {
            item.min[k] = std::min(item.min[k], v[k]);
            item.max[k] = std::max(item.max[k], v[k]);
        }
        // Hashes positions, not indices: a collider keeps its signature when others before it come
        // or go and shift its indices.
        h = NavMeshHash(h, v, sizeof(float) * 3);
    }
    item.hash = h;
    in.items.push_back(item);
}

}  // namespace

// Clearing keeps each vector's capacity. The scratch vectors are left to the functions that use
// them.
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
            // Remembers where this collider's triangles begin, so that AddGroundItem can cover
            // just those.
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
    // The pointers are of use only during the call; dropping them keeps the input from referring
    // to colliders that may be destroyed later.
    input.colliders.clear();
}

}  // namespace platform
