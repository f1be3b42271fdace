/*
 * Registers one loader per render asset kind with the AssetDatabase, during static initialisation.
 * Each loader is a small lambda that gives the kind's own LoadFile the common signature; the
 * material one also pins what it loads.
 */
#include "platform/render/RenderAssets.h"

#include <mutex>
#include <vector>

#include "platform/assets/AssetDatabase.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// Materials stay for the process: ReleaseUnused must never forget a changed main texture.
void Pin(std::shared_ptr<Material> material) {
    // Function-local statics are built on first use, so they work whatever the initialisation
    // order of other files. The lock lets loads on several threads append; nothing is ever taken
    // out.
    static std::mutex mutex;
    static std::vector<std::shared_ptr<Material>> pinned;
    std::lock_guard lock(mutex);
    pinned.push_back(std::move(material));
}

}  // namespace

void RegisterRenderAssets() {
    AssetDatabase& db = AssetDatabase::Instance();
    db.RegisterLoader(
        Texture::StaticKind,
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
            return Texture::LoadFile(file, &error);
        });
    db.RegisterLoader(
        Sprite::StaticKind,
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
            return Sprite::LoadFile(file, &error);
        });
    db.RegisterLoader(
        Material::StaticKind,
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
            auto material = Material::LoadFile(file, error);
            // A failed load is null and is not pinned; the caller gets the same object that is
            // pinned.
            if (material) Pin(material);
            return material;
        });
    db.RegisterLoader(
        Mesh::StaticKind,
        [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
            return Mesh::LoadFile(file, error);
        });
}

namespace {
// The comma expression runs the void call and yields true, which gives the constant an initialiser
// with a side effect.
const bool registered = (RegisterRenderAssets(), true);
}

}  // namespace platform
