#include "platform/gfx/PrimitiveGeometry.h"

#include <cmath>
#include <initializer_list>

namespace platform::gfx {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;  // around the round shapes
constexpr int kRings = 12;     // pole to pole on a sphere

// One point of a shape's outline in the (radius, y) half-plane, with its outline normal.
struct ProfilePoint {
    float radius, y, normalRadial, normalY;
};

void AddQuad(PrimitiveGeometry& g, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    for (uint16_t i : {a, b, c, a, c, d}) g.indices.push_back(i);
}

// Turns an outline around the Y axis. Consecutive points of one strip are joined by a band of
// quads; separate strips meet at a hard edge (each with its own normals).
void Lathe(PrimitiveGeometry& g, std::initializer_list<std::vector<ProfilePoint>> strips) {
    for (const auto& strip : strips) {
        const auto first = static_cast<uint16_t>(g.vertices.size());
        const size_t count = strip.size();
        for (size_t i = 0; i < count; ++i) {
            const ProfilePoint& p = strip[i];
            const float v = count > 1 ? float(i) / float(count - 1) : 0.0f;
            for (int j = 0; j <= kSegments; ++j) {
                const float angle = 2 * kPi * float(j) / kSegments;
                const float c = std::cos(angle), s = std::sin(angle);
                g.vertices.push_back({{p.radius * c, p.y, p.radius * s},
                                      {p.normalRadial * c, p.normalY, p.normalRadial * s},
                                      {float(j) / kSegments, v}});
            }
        }
        const int row = kSegments + 1;
        for (size_t i = 0; i + 1 < count; ++i)
            for (int j = 0; j < kSegments; ++j) {
                const auto a = static_cast<uint16_t>(first + i * row + j);
                const auto b = static_cast<uint16_t>(first + (i + 1) * row + j);
                AddQuad(g, a, b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1));
            }
    }
}

// A flat face: its centre, normal and the two half-extents along it.
void AddFace(PrimitiveGeometry& g, const float centre[3], const float normal[3], const float u[3],
             const float v[3]) {
    const auto first = static_cast<uint16_t>(g.vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
        MeshVertex vertex{};
        for (int axis = 0; axis < 3; ++axis) {
            vertex.position[axis] = centre[axis] + k[0] * u[axis] + k[1] * v[axis];
            vertex.normal[axis] = normal[axis];
        }
        vertex.uv[0] = (k[0] + 1) * 0.5f;
        vertex.uv[1] = (k[1] + 1) * 0.5f;
        g.vertices.push_back(vertex);
    }
    AddQuad(g, first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
            static_cast<uint16_t>(first + 3));
}

void BuildBox(PrimitiveGeometry& g) {
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            float centre[3] = {0, 0, 0}, normal[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            centre[axis] = 0.5f * sign;
            normal[axis] = sign;
            u[(axis + 1) % 3] = 0.5f * sign;
            v[(axis + 2) % 3] = 0.5f;
            AddFace(g, centre, normal, u, v);
        }
}

void BuildPlane(PrimitiveGeometry& g) {
    const float centre[3] = {0, 0, 0}, normal[3] = {0, 1, 0}, u[3] = {5, 0, 0}, v[3] = {0, 0, 5};
    AddFace(g, centre, normal, u, v);
}

void BuildSphere(PrimitiveGeometry& g, float lowerCentre, float upperCentre) {
    // Pole to pole; a capsule is a sphere split at the equator with its halves moved apart.
    std::vector<ProfilePoint> outline;
    for (int i = 0; i <= kRings; ++i) {
        const float phi = -kPi / 2 + kPi * float(i) / kRings;
        const float centre = i * 2 < kRings ? lowerCentre : upperCentre;
        if (i * 2 == kRings && lowerCentre != upperCentre)
            outline.push_back({0.5f, lowerCentre, 1, 0});
        outline.push_back(
            {0.5f * std::cos(phi), centre + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    Lathe(g, {outline});
}

void BuildCylinder(PrimitiveGeometry& g) {
    Lathe(g, {{{0, -1, 0, -1}, {0.5f, -1, 0, -1}},
              {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}},
              {{0.5f, 1, 0, 1}, {0, 1, 0, 1}}});
}

void BuildCone(PrimitiveGeometry& g) {
    // The side rises 1 over a radius of 0.5, so its outline normal is (1, 0.5) normalised.
    const float length = std::sqrt(1.25f);
    const float nr = 1 / length, ny = 0.5f / length;
    Lathe(g,
          {{{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}}, {{0.5f, -0.5f, nr, ny}, {0, 0.5f, nr, ny}}});
}

}  // namespace

PrimitiveGeometry BuildPrimitive(PrimitiveType type) {
    PrimitiveGeometry g;
    switch (type) {
        case PrimitiveType::Box:
            BuildBox(g);
            break;
        case PrimitiveType::Plane:
            BuildPlane(g);
            break;
        case PrimitiveType::Cylinder:
            BuildCylinder(g);
            break;
        case PrimitiveType::Sphere:
            BuildSphere(g, 0, 0);
            break;
        case PrimitiveType::Capsule:
            BuildSphere(g, -0.5f, 0.5f);
            break;
        case PrimitiveType::Cone:
            BuildCone(g);
            break;
    }
    return g;
}

}  // namespace platform::gfx
