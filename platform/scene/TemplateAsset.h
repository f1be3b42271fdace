#pragma once
// A template from the package (scenes/templates/<name>.json), checked once and shared through
// the AssetDatabase under kind "Template". Building it creates a fresh, independent copy of
// its object tree; ids inside the file are local to it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/SceneBlueprint.h"

namespace platform {

class TemplateAsset final : public Template {
public:
    explicit TemplateAsset(SceneBlueprint blueprint) : blueprint_(std::move(blueprint)) {}

    // Reads and checks the template file with everything it uses; null with one error line
    // per problem appended to `errors`. Does not cache: AssetDatabase does that.
    static std::shared_ptr<TemplateAsset> LoadFile(const std::filesystem::path& packageRoot,
                                                   std::string_view name,
                                                   std::vector<std::string>& errors);
    // The AssetDatabase loader of kind "Template": `file` is <package>/scenes/templates/
    // <name>.json. Null with the error lines joined by '\n' in `error`.
    static std::shared_ptr<Asset> LoadAsset(const std::filesystem::path& file, std::string& error);

    // Creates the tree under `parent` (null: a root) and returns its root. Inside the caller's
    // build scope, or in one of its own when there is none. Never fails.
    SceneObject* Build(World& world, SceneObject* parent) const override;
    // Same, also telling which object and data components each node became.
    SceneObject* Build(World& world, SceneObject* parent, SceneBlueprint::Built& built) const;

    // The checked tree every copy is built from.
    const SceneBlueprint& Blueprint() const { return blueprint_; }

private:
    SceneBlueprint blueprint_;
};

}  // namespace platform
