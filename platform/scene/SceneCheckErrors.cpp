// Errors of a check: kept with their object until the end, then written as lines with its path.
#include "platform/scene/SceneCheck.h"

#include "platform/scene/JsonExcerpt.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

// Writes through `sink_`, not to `errors_` directly, so that Call can divert errors while it tries
// overloads. A `node` of -1 stands for the file as a whole.
void SceneValidator::Run::Error(const std::string& file, int node, std::string where,
                                std::string what) {
    sink_->push_back({file, node, std::move(where), std::move(what), {}});
}

// Paths are worked out only here, because an object gets its name after its keys are read and
// ResolveAttaches may still give it a parent.
void SceneValidator::Run::TakeErrors(std::vector<std::string>& out) {
    std::set<std::string> seen;
    for (const Pending& p : errors_) {
        std::string line = p.verbatim.empty() ? p.file + ": " + (p.node < 0 ? "-" : Path(p.node)) +
                                                    ": " + p.where + ": " + p.what
                                              : p.verbatim;
        line = OneLine(line);
        if (seen.insert(line).second) out.push_back(std::move(line));
    }
}

// Follows copies of copies until a name is found. Needs a root in the template's blueprint.
std::string SceneValidator::Run::DisplayName(const SceneBlueprint& bp, int n) const {
    const BlueprintNode& node = bp.nodes[n];
    if (!node.name.empty() || !node.copyOf) return node.name;
    const SceneBlueprint& inner = node.copyOf->Blueprint();
    return DisplayName(inner, inner.roots.front());
}

// Built from the leaf upwards: "Lamp" with parent "Room" gives "Room/Lamp".
std::string SceneValidator::Run::Path(int n) const {
    std::string path = DisplayName(bp_, n);
    for (int p = info_[n].parent; p >= 0; p = info_[p].parent)
        path = DisplayName(bp_, p) + "/" + path;
    return path.empty() ? "Object" : path;
}

}  // namespace platform
