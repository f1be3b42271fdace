/*
 * Builds materials from values, from JSON text or from a file, and copies them. LoadFile reads the
 * text and finds the package, Parse turns the text into a material and loads its texture, and both
 * Parse and Clone start from Create. A failure at any step returns null and drops the half-filled
 * material, so callers never see one.
 */
#include "platform/render/Material.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/render/AssetJson.h"

namespace platform {

std::shared_ptr<Material> Material::Create(platform::Color color,
                                           std::shared_ptr<Texture> mainTexture) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Material> m(new Material());
    m->color_ = color;
    m->mainTexture_ = std::move(mainTexture);
    return m;
}

std::shared_ptr<Material> Material::Parse(std::string_view text,
                                          const std::filesystem::path& packageRoot,
                                          std::string& error) {
    nlohmann::json j;
    if (!assetjson::ParseJson(text, j, error)) return nullptr;
    if (!j.is_object()) {
        error = "a material is a JSON object";
        return nullptr;
    }
    // Starting from the defaults lets an absent key keep its value: an empty object gives a white
    // material without texture.
    auto m = Create();
    for (const auto& [key, value] : j.items()) {
        if (key == "color") {
            if (!assetjson::ReadColor(value, m->color_, error)) {
                error = "color: " + error;
                return nullptr;
            }
        } else if (key == "mainTexture") {
            // An explicit null does the same as leaving the key out.
            if (value.is_null()) continue;
            if (!value.is_string()) {
                error = "mainTexture: expected a texture path below assets/ or null";
                return nullptr;
            }
            const std::string path = value.get<std::string>();
            std::string why;
            // The database hands out assets of several kinds by base pointer; the cast gives null
            // for a failed load and for an asset that is not a Texture, so one test below covers
            // both.
            m->mainTexture_ = std::dynamic_pointer_cast<Texture>(
                AssetDatabase::Instance().Load(packageRoot, Texture::StaticKind, path, why));
            if (!m->mainTexture_) {
                error = "mainTexture: texture \"" + path + "\": " + why;
                return nullptr;
            }
        } else {
            error = "unknown key \"" + key + "\" (a material has color and mainTexture)";
            return nullptr;
        }
    }
    return m;
}

std::shared_ptr<Material> Material::LoadFile(const std::filesystem::path& file,
                                             std::string& error) {
    std::string text;
    if (!assetjson::ReadText(file, text, error)) return nullptr;
    // Texture paths in the JSON are relative to the package, so its root is worked out from where
    // the material file lies.
    return Parse(text, assetjson::PackageRootOf(file), error);
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = Create(color_, mainTexture_);
    copy->AssetName(AssetName() + " (Instance)");
    return copy;
}

}  // namespace platform
