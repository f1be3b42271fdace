#pragma once
// A shape: one of the built-in primitives, or a compound model made of primitives, each with
// its own local placement and colour. No vertices are kept here; whoever draws a mesh builds
// the primitives' geometry from their unit shapes:
//
//   box       1 x 1 x 1, centred                 plane    10 x 10 on XZ, facing +Y
//   cylinder  radius 0.5, height 2 along Y       sphere   radius 0.5
//   capsule   radius 0.5, height 2 along Y       cone     radius 0.5 base at y = -0.5, tip at +0.5
//
// Asset kind "Mesh": JSON files below assets/meshes/,
//
//     { "primitive": "box" }                                    // one primitive, or
//     { "parts": [ { "primitive": "cylinder", "position": [0, 1, 0], "rotation": [0, 0, 90],
//                    "scale": [1, 1, 1], "color": "#7A4B2A" }, ... ] }
//
// `rotation` is Euler degrees; every part key but "primitive" may be left out. Code reaches
// the primitives without a file through Mesh::Primitive or Mesh::Named("primitive:box").

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class PrimitiveType : int { Box, Plane, Cylinder, Sphere, Capsule, Cone };

// "box", "plane", ... (lower case) and back; nullopt for an unknown name.
std::string_view PrimitiveName(PrimitiveType type);
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);

struct MeshPart {
    PrimitiveType primitive = PrimitiveType::Box;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();
    Color color = Color::White();
};

// An axis-aligned box in the mesh's own space.
struct MeshBounds {
    Vector3 min, max;
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
};

class Mesh final : public Asset {
public:
    static constexpr const char* StaticKind = "Mesh";
    const char* Kind() const override { return StaticKind; }

    // The shared built-in primitive (one part, identity placement, white).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
    // "primitive:<name>" gives the built-in primitive; anything else is null.
    static std::shared_ptr<Mesh> Named(std::string_view name);
    // A compound model from its parts; null when there are none.
    static std::shared_ptr<Mesh> FromParts(std::vector<MeshPart> parts);
    // Reads a mesh's JSON text; null with a one-line reason in `error`.
    static std::shared_ptr<Mesh> Parse(std::string_view text, std::string& error);
    // The parts of a mesh text in the form the package's files take (plain JSON with comments,
    // each key once, nothing unknown), read without building a JSON document; nullopt for
    // any other text, which Parse then reads, and reports on, the general way. Gives exactly
    // the parts the general way would.
    static std::optional<std::vector<MeshPart>> ReadPlainParts(std::string_view text);
    // The AssetDatabase loader of kind "Mesh".
    static std::shared_ptr<Mesh> LoadFile(const std::filesystem::path& file, std::string& error);

    std::span<const MeshPart> Parts() const { return parts_; }
    // True for a single primitive at identity placement.
    bool IsPrimitive() const;
    // The box around every part, placement and scale applied.
    const MeshBounds& Bounds() const { return bounds_; }

private:
    Mesh() = default;
    void ComputeBounds();

    std::vector<MeshPart> parts_;
    MeshBounds bounds_;
};

}  // namespace platform
