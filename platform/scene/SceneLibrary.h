#pragma once
// The scenes of a package folder: the SceneSource the game runs on. Scene N is
// <package>/scenes/N.json (see scenes/README.md for the format), the build order comes from
// scenes/build_order.json. Each Build reads and checks the scene's files anew, or, with a
// compiled form in use that matches them, reads the scene from it; templates and assets come
// from the AssetDatabase and are read once per process.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/CompiledScenes.h"

namespace platform {

class SceneLibrary final : public SceneSource {
public:
    // Reads the build order (a missing or bad one gives an empty order, reported by
    // ValidateAll). Cheap: reads one small file.
    explicit SceneLibrary(std::filesystem::path packageRoot);

    // Checks the scene with everything it includes and uses, then creates it. Creates nothing
    // and appends one line per error when anything is wrong. Called inside World's build scope.
    bool Build(World& world, std::string_view sceneName, std::vector<std::string>& errors) override;
    // Builds from `file` (CompiledScenes) the scenes it holds while it matches the package;
    // any other load takes the JSON path. A damaged file is reported on standard error.
    void UseCompiled(std::filesystem::path file);
    // What the last Build made of the compiled form (kMissing when none is in use).
    const CompiledScenes::Outcome& LastCompiledOutcome() const { return lastCompiled_; }

    // Scene names by build index.
    std::span<const std::string> BuildOrder() const override { return order_; }

    // Checks one scene without creating anything; true when it has no error.
    bool Validate(std::string_view sceneName, std::vector<std::string>& errors) const;
    // Checks the build order, every scene file (scenes/*.json) and every template
    // (scenes/templates/*.json) without creating anything; appends every error, each line
    // once. True when there is none. Costs a read and check of every file.
    bool ValidateAll(std::vector<std::string>& errors) const;

    // The package folder it reads.
    const std::filesystem::path& PackageRoot() const { return root_; }

private:
    std::filesystem::path root_;
    std::vector<std::string> order_;
    std::vector<std::string> orderErrors_;
    std::optional<CompiledScenes> compiled_;
    CompiledScenes::Outcome lastCompiled_;
};

}  // namespace platform
