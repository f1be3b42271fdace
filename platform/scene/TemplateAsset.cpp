/*
 * Turns a template file into a validated blueprint and builds object trees from it. Both loading
 * paths meet in LoadFile, which wraps a blueprint only when SceneValidator returned one, and both
 * Build overloads end in the same blueprint call.
 */
#include "platform/scene/TemplateAsset.h"

#include "platform/scene/SceneValidator.h"

namespace platform {

std::shared_ptr<TemplateAsset> TemplateAsset::LoadFile(const std::filesystem::path& packageRoot,
                                                       std::string_view name,
                                                       std::vector<std::string>& errors) {
    SceneValidator validator(packageRoot);
    std::optional<SceneBlueprint> blueprint = validator.Template(name, errors);
    if (!blueprint) return nullptr;
    return std::make_shared<TemplateAsset>(std::move(*blueprint));
}

std::shared_ptr<Asset> TemplateAsset::LoadAsset(const std::filesystem::path& file,
                                                std::string& error) {
    // Strips the file name and the two folders above it: pkg/scenes/templates/door.json gives pkg.
    // A file at another depth would yield the wrong package root.
    const std::filesystem::path package = file.parent_path().parent_path().parent_path();
    std::vector<std::string> errors;
    auto asset = LoadFile(package, file.stem().string(), errors);
    if (!asset) {
        error.clear();
        for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    }
    return asset;
}

SceneObject* TemplateAsset::Build(World& world, SceneObject* parent) const {
    SceneBlueprint::Built built;
    return Build(world, parent, built);
}

SceneObject* TemplateAsset::Build(World& world, SceneObject* parent,
                                  SceneBlueprint::Built& built) const {
    blueprint_.Build(world, parent, built);
    // Needs a blueprint with at least one root; the first one stands for the whole tree.
    return built.objects[blueprint_.roots.front()];
}

}  // namespace platform
