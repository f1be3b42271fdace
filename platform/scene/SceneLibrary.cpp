/*
 * Loads scenes by name into a world and checks the data of a whole package. The constructor reads
 * the build order and keeps its problems as text, which come out when ValidateAll runs. Build
 * first tries the compiled form, if UseCompiled has set one, and otherwise has a SceneValidator
 * check the JSON; both ways end in a SceneBlueprint that creates the objects. Validate and
 * ValidateAll run the same check and create nothing.
 */
#include "platform/scene/SceneLibrary.h"

#include "platform/scene/JsonExcerpt.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/json/BoundedJson.h"
#include "platform/scene/SceneBlueprint.h"
#include "platform/scene/SceneValidator.h"

namespace platform {

namespace {
constexpr const char* kOrderFile = "scenes/build_order.json";

// Looks at the folder itself and not at its subfolders. A folder that cannot be opened gives an
// empty list and no exception. Directory order is unspecified, so the names are sorted to keep the
// order of the error lines stable.
std::vector<std::string> JsonFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> stems;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            stems.push_back(it->path().stem().string());
    std::sort(stems.begin(), stems.end());
    return stems;
}
}  // namespace

SceneLibrary::SceneLibrary(std::filesystem::path packageRoot) : root_(std::move(packageRoot)) {
    const auto fail = [this](const std::string& where, const std::string& what) {
        orderErrors_.push_back(OneLine(std::string(kOrderFile) + ": -: " + where + ": " + what));
    };
    std::string text;
    const FileRead read = ReadRegularFile(root_ / kOrderFile, AssetDatabase::kMaxFileBytes, text);
    if (read != FileRead::kRead) {
        fail("scenes",
             read == FileRead::kMissing
                 ? "build order file missing"
                 : "build order file: " + FileReadProblem(read, AssetDatabase::kMaxFileBytes));
        return;
    }
    nlohmann::json doc;
    if (JsonError parse; !ParseBounded(text, doc, parse, /*allowComments=*/true)) {
        fail("json", parse.Message());
        return;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        fail("scenes", "expected {\"scenes\": [names...]}");
        return;
    }
    // An unknown key counts as an error like the others, so a misspelt extra key is enough to
    // leave the build order empty.
    for (auto& [key, value] : doc.items())
        if (key != "scenes") fail(key, "unknown key");
    std::vector<std::string> order;
    std::set<std::string> seen;
    const nlohmann::json& scenes = doc["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string where = "scenes[" + std::to_string(i) + "]";
        // The name is checked before it becomes part of a path. The loop goes on after a bad entry
        // so that one read reports them all.
        if (!scenes[i].is_string() || !IsSceneDataName(scenes[i].get<std::string>())) {
            fail(where, "expected a scene name, got " + JsonExcerpt(scenes[i]));
            continue;
        }
        const std::string name = scenes[i].get<std::string>();
        std::error_code ec;
        if (!seen.insert(name).second)
            fail(where, "\"" + name + "\" is listed twice");
        else if (!std::filesystem::is_regular_file(root_ / "scenes" / (name + ".json"), ec))
            fail(where, "no scene file scenes/" + name + ".json");
        order.push_back(name);
    }
    // A bad order is no order: build indices would point at the wrong scenes.
    if (orderErrors_.empty()) order_ = std::move(order);
}

void SceneLibrary::UseCompiled(std::filesystem::path file) {
    compiled_.emplace(std::move(file));
}

bool SceneLibrary::Build(World& world, std::string_view sceneName,
                         std::vector<std::string>& errors) {
    std::shared_ptr<const SceneBlueprint> blueprint;
    // Reset first, so that the outcome of an earlier Build is not taken for this one's.
    lastCompiled_ = {};
    if (compiled_) {
        // An exception counts as a damaged file: the blueprint stays null, and the load takes the
        // same message and JSON path as for damage that Scene reports itself.
        try {
            blueprint = compiled_->Scene(root_, sceneName, lastCompiled_);
        } catch (const std::exception& e) {
            lastCompiled_ = {CompiledScenes::Result::kCorrupt, e.what()};
        }
        if (lastCompiled_.result == CompiledScenes::Result::kCorrupt)
            std::fprintf(stderr, "%s: damaged, not used: %s; loading scenes/%s.json instead\n",
                         compiled_->File().c_str(), lastCompiled_.reason.c_str(),
                         std::string(sceneName).c_str());
    }
    if (blueprint) {
        SceneBlueprint::Built built;
        blueprint->Build(world, nullptr, built);
        return true;
    }
    // A new validator for each load carries over no templates or tags remembered from an earlier
    // one. The world is not touched until the check has passed.
    SceneValidator validator(root_);
    blueprint = validator.Scene(sceneName, errors);
    if (!blueprint) return false;
    SceneBlueprint::Built built;
    blueprint->Build(world, nullptr, built);
    return true;
}

bool SceneLibrary::Validate(std::string_view sceneName, std::vector<std::string>& errors) const {
    SceneValidator validator(root_);
    return validator.Scene(sceneName, errors) != nullptr;
}

bool SceneLibrary::ValidateAll(std::vector<std::string>& errors) const {
    // Lines are gathered apart from the caller's list, so what it already holds neither hides a
    // new error nor affects the result.
    std::vector<std::string> found = orderErrors_;
    SceneValidator validator(root_);
    // The build order file lies in the same folder but is no scene; the constructor has checked it
    // already.
    for (const std::string& name : JsonFilesIn(root_ / "scenes"))
        if (name != "build_order") validator.Scene(name, found);
    for (const std::string& name : JsonFilesIn(root_ / "scenes" / "templates"))
        validator.Template(name, found);
    // A broken template shows in every scene that uses it: once is enough.
    std::set<std::string> seen;
    size_t added = 0;
    for (std::string& line : found)
        if (seen.insert(line).second) {
            // The set holds its own copy of the line, so this one can be moved.
            errors.push_back(std::move(line));
            ++added;
        }
    return added == 0;
}

}  // namespace platform
