#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>

#include "platform/render/AssetJson.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 6> kPrimitiveNames = {"box",    "plane",   "cylinder",
                                                             "sphere", "capsule", "cone"};

// Half extents of each primitive's unit shape, in the order of PrimitiveType.
constexpr std::array<Vector3, 6> kHalfExtents = {{
    {0.5f, 0.5f, 0.5f},  // box
    {5.0f, 0.0f, 5.0f},  // plane
    {0.5f, 1.0f, 0.5f},  // cylinder
    {0.5f, 0.5f, 0.5f},  // sphere
    {0.5f, 1.0f, 0.5f},  // capsule
    {0.5f, 0.5f, 0.5f},  // cone
}};

bool ReadPart(const nlohmann::json& j, MeshPart& part, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object {\"primitive\": name, ...}";
        return false;
    }
    if (!j.contains("primitive")) {
        error = "primitive: missing";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        std::string why;
        bool ok = true;
        if (key == "primitive") {
            auto type =
                value.is_string() ? PrimitiveFromName(value.get<std::string>()) : std::nullopt;
            if (type)
                part.primitive = *type;
            else
                ok = false, why = "expected box, plane, cylinder, sphere, capsule or cone";
        } else if (key == "position") {
            ok = assetjson::ReadVector3(value, part.position, why);
        } else if (key == "rotation") {
            Vector3 euler;
            ok = assetjson::ReadVector3(value, euler, why);
            if (ok) part.rotation = Quaternion::Euler(euler);
        } else if (key == "scale") {
            ok = assetjson::ReadVector3(value, part.scale, why);
        } else if (key == "color") {
            ok = assetjson::ReadColor(value, part.color, why);
        } else {
            ok = false;
            why = "unknown key (a part has primitive, position, rotation, scale and color)";
        }
        if (!ok) {
            error = key + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view PrimitiveName(PrimitiveType type) {
    return kPrimitiveNames[static_cast<size_t>(type)];
}

std::optional<PrimitiveType> PrimitiveFromName(std::string_view name) {
    for (size_t i = 0; i < kPrimitiveNames.size(); ++i)
        if (kPrimitiveNames[i] == name) return static_cast<PrimitiveType>(i);
    return std::nullopt;
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static const std::array<std::shared_ptr<Mesh>, 6> primitives = [] {
        std::array<std::shared_ptr<Mesh>, 6> all;
        for (size_t i = 0; i < all.size(); ++i) {
            MeshPart part;
            part.primitive = static_cast<PrimitiveType>(i);
            all[i] = FromParts({part});
            all[i]->AssetName("primitive:" + std::string(kPrimitiveNames[i]));
        }
        return all;
    }();
    return primitives[static_cast<size_t>(type)];
}

std::shared_ptr<Mesh> Mesh::Named(std::string_view name) {
    constexpr std::string_view prefix = "primitive:";
    if (name.substr(0, prefix.size()) != prefix) return nullptr;
    auto type = PrimitiveFromName(name.substr(prefix.size()));
    return type ? Primitive(*type) : nullptr;
}

std::shared_ptr<Mesh> Mesh::FromParts(std::vector<MeshPart> parts) {
    if (parts.empty()) return nullptr;
    std::shared_ptr<Mesh> mesh(new Mesh());
    mesh->parts_ = std::move(parts);
    mesh->ComputeBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Parse(std::string_view text, std::string& error) {
    nlohmann::json j;
    if (!assetjson::ParseJson(text, j, error)) return nullptr;
    if (!j.is_object() || j.size() != 1 || !(j.contains("primitive") || j.contains("parts"))) {
        error = "a mesh is {\"primitive\": name} or {\"parts\": [...]}";
        return nullptr;
    }
    std::vector<MeshPart> parts;
    if (j.contains("primitive")) {
        parts.emplace_back();
        if (!ReadPart(j, parts.back(), error)) return nullptr;
    } else {
        const auto& list = j["parts"];
        if (!list.is_array() || list.empty()) {
            error = "parts: expected a list of one part or more";
            return nullptr;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            parts.emplace_back();
            if (!ReadPart(list[i], parts.back(), error)) {
                error = "parts[" + std::to_string(i) + "]." + error;
                return nullptr;
            }
        }
    }
    return FromParts(std::move(parts));
}

std::shared_ptr<Mesh> Mesh::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!assetjson::ReadText(file, text, error)) return nullptr;
    return Parse(text, error);
}

bool Mesh::IsPrimitive() const {
    if (parts_.size() != 1) return false;
    const MeshPart& p = parts_.front();
    return p.position == Vector3{} && p.scale == Vector3::One() &&
           Quaternion::Dot(p.rotation, Quaternion::Identity()) > 0.999999f;
}

void Mesh::ComputeBounds() {
    bool first = true;
    for (const MeshPart& part : parts_) {
        const Vector3 h = kHalfExtents[static_cast<size_t>(part.primitive)];
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y,
                                corner & 4 ? h.z : -h.z};
            const Vector3 p = part.position + part.rotation * Vector3::Scale(local, part.scale);
            if (first) {
                bounds_ = {p, p};
                first = false;
            }
            bounds_.min = {std::min(bounds_.min.x, p.x), std::min(bounds_.min.y, p.y),
                           std::min(bounds_.min.z, p.z)};
            bounds_.max = {std::max(bounds_.max.x, p.x), std::max(bounds_.max.y, p.y),
                           std::max(bounds_.max.z, p.z)};
        }
    }
}

}  // namespace platform
