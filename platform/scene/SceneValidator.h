#pragma once
// Reads scene data (a scene file with its includes, or a template) and checks all of it
// against the reflected classes before anything is created. The result is a SceneBlueprint
// that builds without further checks; on any problem there is no blueprint and one line per
// problem:
//
//     <file relative to package>: <object path>: <Component.Field or key>: <what is wrong>
//
// with "-" as the object path for problems of the file itself. Templates the data uses are
// loaded through the AssetDatabase (checked once per process); assets named by fields are
// loaded too, so a missing file is reported at the field that names it, and a broken one once,
// at the asset's own file. Fields are checked against the rules their class declares with
// them (ranges, indices, unique lists, required references) and tags and layers against the
// package's list (TagsAndLayers).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneBlueprint.h"
#include "platform/scene/TagsAndLayers.h"

namespace platform {

class SceneValidator {
public:
    explicit SceneValidator(std::filesystem::path packageRoot);
    ~SceneValidator();

    // Checks scenes/<name>.json and everything it includes and uses. Null, with every error
    // appended, when anything is wrong. Reads each file once; costs a parse of each.
    std::shared_ptr<const SceneBlueprint> Scene(std::string_view name,
                                                std::vector<std::string>& errors);
    // Checks scenes/templates/<name>.json the same way (its ids are its own).
    std::optional<SceneBlueprint> Template(std::string_view name, std::vector<std::string>& errors);
    // The package folder it reads.
    const std::filesystem::path& PackageRoot() const { return root_; }

private:
    class Run;
    // Templates used so far: the asset, or the error lines of its failed load.
    struct UsedTemplate {
        std::shared_ptr<const TemplateAsset> asset;
        std::vector<std::string> errors;
    };
    // An asset whose file its loader refused: the problem, as the asset file's error line has it.
    struct BrokenAsset {
        std::string file, where, what;
    };
    std::filesystem::path root_;
    std::map<std::string, UsedTemplate, std::less<>> templates_;
    std::map<std::string, BrokenAsset, std::less<>> brokenAssets_;  // by kind + '\n' + path
    std::optional<TagsAndLayers> known_;
    std::vector<std::string> knownErrors_;  // problems of the tags and layers file
};

// True for a scene or template name: [A-Za-z0-9_-]+.
bool IsSceneDataName(std::string_view name);

}  // namespace platform
