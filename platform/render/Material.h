#pragma once
// How a surface looks: a colour and a main texture (white when none). Asset kind "Material":
// JSON files below assets/materials/,
//
//     { "color": "#C83A2A" | [r, g, b] | [r, g, b, a],   // default white
//       "mainTexture": "textures/white.png" | null }      // a Texture path below assets/
//
// A loaded material is one object shared by every renderer and every scene for the life of
// the process: a change to it shows everywhere and lasts across scene loads (loaded materials
// are never released). Renderer::OwnMaterial gives a renderer a private copy instead.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"
#include "platform/render/Texture.h"

namespace platform {

class Material final : public Asset {
public:
    static constexpr const char* StaticKind = "Material";
    const char* Kind() const override { return StaticKind; }

    // A white material without texture.
    static std::shared_ptr<Material> Create(platform::Color color = platform::Color::White(),
                                            std::shared_ptr<Texture> mainTexture = nullptr);
    // Reads the JSON text of a material; textures it names load through the AssetDatabase
    // from `packageRoot`. Null with a one-line reason in `error` (unknown key, wrong type,
    // missing texture).
    static std::shared_ptr<Material> Parse(std::string_view text,
                                           const std::filesystem::path& packageRoot,
                                           std::string& error);
    // The AssetDatabase loader of kind "Material" (`file` is <package>/assets/<path>).
    static std::shared_ptr<Material> LoadFile(const std::filesystem::path& file,
                                              std::string& error);

    platform::Color Color() const { return color_; }
    void Color(platform::Color color) { color_ = color; }
    std::shared_ptr<Texture> MainTexture() const { return mainTexture_; }
    void MainTexture(std::shared_ptr<Texture> texture) { mainTexture_ = std::move(texture); }
    // An independent copy with the same colour and texture (the texture itself is shared),
    // named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

private:
    Material() = default;

    platform::Color color_ = platform::Color::White();
    std::shared_ptr<Texture> mainTexture_;
};

}  // namespace platform
