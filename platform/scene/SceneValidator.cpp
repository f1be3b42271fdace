// The entry points; the check itself is SceneValidator::Run, in the SceneCheck*.cpp files.
#include "platform/scene/SceneValidator.h"

#include <exception>
#include <utility>

#include "platform/scene/SceneCheck.h"

namespace platform {

using scene_check::TemplateStack;

// Dots and slashes are refused, so a name cannot lead out of its folder or bring an extension:
// "farm_2" passes, "../farm" and "farm.json" do not. The explicit ranges do not depend on the
// locale.
bool IsSceneDataName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

SceneValidator::SceneValidator(std::filesystem::path packageRoot) : root_(std::move(packageRoot)) {}
SceneValidator::~SceneValidator() = default;

std::shared_ptr<const SceneBlueprint> SceneValidator::Scene(std::string_view name,
                                                            std::vector<std::string>& errors) {
    // The run collects its errors itself and hands them over when the check fails. An exception
    // yields a single line for the file instead, without those collected so far.
    Run run(*this);
    bool ok = false;
    try {
        ok = run.CheckScene(name);
    } catch (const std::exception& e) {
        errors.push_back("scenes/" + std::string(name) +
                         ".json: -: -: internal error: " + e.what());
        return nullptr;
    }
    if (!ok) {
        run.TakeErrors(errors);
        return nullptr;
    }
    return std::make_shared<const SceneBlueprint>(run.TakeBlueprint());
}

std::optional<SceneBlueprint> SceneValidator::Template(std::string_view name,
                                                       std::vector<std::string>& errors) {
    auto& stack = TemplateStack();
    // The entry marks this template as being checked, so it is popped on both ways out, by
    // exception too; a leftover would make the template look still in progress. The root is part
    // of it because two packages may use the same name.
    stack.emplace_back(root_.string(), std::string(name));
    Run run(*this);
    bool ok = false;
    try {
        ok = run.CheckTemplate(name);
    } catch (const std::exception& e) {
        stack.pop_back();
        errors.push_back("scenes/templates/" + std::string(name) +
                         ".json: -: -: internal error: " + e.what());
        return std::nullopt;
    }
    stack.pop_back();
    if (!ok) {
        run.TakeErrors(errors);
        return std::nullopt;
    }
    return run.TakeBlueprint();
}

}  // namespace platform
