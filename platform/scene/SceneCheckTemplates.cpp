// Templates used by scene data: loaded once per process, their errors reported once per check.
#include "platform/scene/SceneCheck.h"

#include <filesystem>
#include <system_error>

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

using scene_check::Quote;
using scene_check::TemplateStack;

std::shared_ptr<const TemplateAsset> SceneValidator::Run::UseTemplate(const std::string& name,
                                                                      const std::string& file,
                                                                      int node,
                                                                      const std::string& where) {
    if (!IsSceneDataName(name)) {
        Error(file, node, where, "bad template name " + Quote(name));
        return nullptr;
    }
    if (auto it = owner_.templates_.find(name); it != owner_.templates_.end()) {
        AddTemplateErrors(name, it->second.errors);
        return it->second.asset;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(owner_.root_ / "scenes" / "templates" / (name + ".json"),
                                          ec)) {
        Error(file, node, where, "unknown template " + Quote(name));
        return nullptr;
    }
    const std::string package = owner_.root_.string();
    const auto& stack = TemplateStack();
    for (size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] != std::make_pair(package, name)) continue;
        std::string chain;
        for (size_t k = i; k < stack.size(); ++k) chain += stack[k].second + " -> ";
        Error(file, node, where, "template cycle: " + chain + name);
        return nullptr;
    }
    std::string error;
    AssetFailure failure = AssetFailure::kNone;
    auto asset = std::dynamic_pointer_cast<const TemplateAsset>(AssetDatabase::Instance().Load(
        owner_.root_, TemplateAsset::StaticKind, name, error, &failure));
    if (asset) {
        owner_.templates_[name].asset = asset;
        return asset;
    }
    if (failure != AssetFailure::kContents) {
        // Refused before it was read (too large): a problem of this reference.
        Error(file, node, where, "template " + Quote(name) + ": " + error);
        return nullptr;
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < error.size();) {
        size_t end = error.find('\n', start);
        if (end == std::string::npos) end = error.size();
        lines.push_back(error.substr(start, end - start));
        start = end + 1;
    }
    AddTemplateErrors(name, lines);
    owner_.templates_[name].errors = std::move(lines);
    return nullptr;
}

void SceneValidator::Run::AddTemplateErrors(const std::string& name,
                                            const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // Only a report into the real list counts: trial matches of overloads write into a
    // scratch list that is thrown away, and the template's lines must still reach the user.
    if (sink_ == &errors_ && !reportedTemplates_.insert(name).second) return;
    for (const std::string& line : lines) sink_->push_back({{}, -1, {}, {}, line});
}

}  // namespace platform
