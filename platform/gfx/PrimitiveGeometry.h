#pragma once
// Triangle meshes of the built-in primitives, in the unit shapes platform/render/Mesh.h
// documents (box 1 x 1 x 1 centred; plane 10 x 10 on XZ facing +Y; cylinder and capsule of
// radius 0.5 and height 2 along Y; sphere of radius 0.5; cone of base radius 0.5 at
// y = -0.5 with its tip at +0.5). Normals point outwards; texture coordinates run 0..1 over
// each face (box, plane, caps) or around and along the shape (the round ones). Built once per
// renderer and uploaded; nothing here touches GL.

#include <cstdint>
#include <vector>

#include "platform/render/Mesh.h"

namespace platform::gfx {

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct PrimitiveGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles
};

PrimitiveGeometry BuildPrimitive(PrimitiveType type);

}  // namespace platform::gfx
