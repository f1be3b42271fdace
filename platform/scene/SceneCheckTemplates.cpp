// Templates used by scene data: loaded once per process, their errors reported once per check;
// and the overrides of a copy, which reach objects inside it through views.
#include "platform/scene/SceneCheck.h"

#include <filesystem>
#include <system_error>

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

using scene_check::Describe;
using scene_check::Quote;
using scene_check::TemplateStack;

// Returns the template, or null once the reason has been reported. The cheap tests come first: the
// name, the results kept from earlier uses, the file's existence, cycles, and last the load.
std::shared_ptr<const TemplateAsset> SceneValidator::Run::UseTemplate(const std::string& name,
                                                                      const std::string& file,
                                                                      int node,
                                                                      const std::string& where) {
    // Must come before the name is joined into a file path below.
    if (!IsSceneDataName(name)) {
        Error(file, node, where, "bad template name " + Quote(name));
        return nullptr;
    }
    // The entry stands for success or failure. A loaded template has no error lines, so
    // AddTemplateErrors does nothing; a failed one has lines and a null asset.
    if (auto it = owner_.templates_.find(name); it != owner_.templates_.end()) {
        AddTemplateErrors(name, it->second.errors);
        return it->second.asset;
    }
    std::error_code ec;
    // With the error_code overload, a file system error counts as "not a file" instead of
    // throwing.
    if (!std::filesystem::is_regular_file(owner_.root_ / "scenes" / "templates" / (name + ".json"),
                                          ec)) {
        Error(file, node, where, "unknown template " + Quote(name));
        return nullptr;
    }
    const std::string package = owner_.root_.string();
    const auto& stack = TemplateStack();
    for (size_t i = 0; i < stack.size(); ++i) {
        // Package and name must both match, so a template of the same name in another package is
        // no cycle. This is tested before Load, so that a template leading back to itself is
        // reported and not entered again.
        if (stack[i] != std::make_pair(package, name)) continue;
        std::string chain;
        // The chain starts at the repeated template, not at the bottom of the stack: with A, B, C
        // on it and a reference to B, the text is "B -> C -> B".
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
    // Each line of the loader's text becomes an error of its own. A newline at the very end adds
    // no empty line, because start is then equal to the size.
    for (size_t start = 0; start < error.size();) {
        size_t end = error.find('\n', start);
        if (end == std::string::npos) end = error.size();
        lines.push_back(error.substr(start, end - start));
        start = end + 1;
    }
    AddTemplateErrors(name, lines);
    // Moved after the report above, which still needs the lines. The entry's asset stays null,
    // which marks the failure for later uses.
    owner_.templates_[name].errors = std::move(lines);
    return nullptr;
}

// Adds a failed template's lines to the current sink, with no file and node -1. The name is marked
// as reported only when the sink is the real list.
void SceneValidator::Run::AddTemplateErrors(const std::string& name,
                                            const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // Only a report into the real list counts: trial matches of overloads write into a
    // scratch list that is thrown away, and the template's lines must still reach the user.
    if (sink_ == &errors_ && !reportedTemplates_.insert(name).second) return;
    for (const std::string& line : lines) sink_->push_back({{}, -1, {}, {}, line});
}

// Resolves each path inside the copied template, makes a view for the object it reaches and notes
// which component fields to set there. Values are not converted here: info_ keeps pointers into
// the overrides JSON, which must stay alive and unchanged until CompileOverrides has run. A bad
// entry is reported and skipped, and the others are still read. The copy must have its template
// set.
void SceneValidator::Run::ReadOverrides(const json& overrides, const std::string& file, int copy) {
    if (!overrides.is_object()) {
        Error(
            file, copy, "overrides",
            "expected {\"<child path>\": {\"<Component>\": {fields}}}, got " + Describe(overrides));
        return;
    }
    const SceneBlueprint& inner = bp_.nodes[copy].copyOf->Blueprint();
    for (auto& [path, entry] : overrides.items()) {
        const std::string where = "overrides." + path;
        // "." is the copy's root; "Lock/Label" a path of child names below it.
        int at = inner.roots.front();
        std::string reached;
        if (path != ".") {
            bool found = true;
            // The test is <= so that an empty path or a trailing slash still yields one empty
            // name, which is then looked up like any other.
            for (size_t start = 0; start <= path.size() && found;) {
                size_t end = path.find('/', start);
                if (end == std::string::npos) end = path.size();
                const std::string name = path.substr(start, end - start);
                // A child's name as the copy shows it (a nested copy: its template root's).
                std::string names;
                // -1 means no match so far and -2 several matches; otherwise it is the child's
                // index in the template.
                int child = -1;
                for (int c : inner.nodes[at].children) {
                    const std::string shown = DisplayName(inner, c);
                    names += (names.empty() ? "" : ", ") + shown;
                    if (shown == name) child = child == -1 ? c : -2;
                }
                if (child < 0) {
                    Error(file, copy, where,
                          child == -2 ? "more than one child named " + Quote(name) +
                                            (reached.empty() ? "" : " under " + Quote(reached))
                                      : "no child " + Quote(name) +
                                            (reached.empty() ? "" : " under " + Quote(reached)) +
                                            (names.empty() ? " (it has no children)"
                                                           : " (children: " + names + ")"));
                    found = false;
                    break;
                }
                // Extended only after a match, so the messages show how far the path led. When
                // "Lock/Label" fails at its second part, the error says no child "Label" under
                // "Lock".
                reached += (reached.empty() ? "" : "/") + name;
                at = child;
                start = end + 1;
            }
            // The break above leaves just the loop over the path's parts; this goes on to the next
            // entry.
            if (!found) continue;
        }
        // Tested before MakeView, so a malformed entry adds no node to the blueprint.
        if (!entry.is_object()) {
            Error(file, copy, where,
                  "expected {\"<Component>\": {fields}, \"id\": id}, got " + Describe(entry));
            continue;
        }
        const bool root = path == ".";
        // The view of the copy's root stands in for the copy and takes its name and parent. Other
        // views are named by their path and have the copy as parent.
        const int view = MakeView(copy, at, root ? DisplayName(bp_, copy) : path,
                                  root ? info_[copy].parent : copy);
        // Taken after MakeView, whose push_back may move the nodes. The loop below adds none, so
        // the reference stays valid.
        const auto& components = bp_.nodes[view].components;
        for (auto& [key, v] : entry.items()) {
            // The id is registered for the view's node, which lets references elsewhere reach an
            // object inside the copy. On a duplicate, emplace leaves the first owner in place.
            if (key == "id") {
                if (root) {
                    Error(file, copy, "overrides",
                          "\".\" takes no id: the copy's root has the copy's own id");
                } else if (!v.is_string() || v.get<std::string>().empty()) {
                    Error(file, view, "id", "expected a non-empty text, got " + Describe(v));
                } else if (auto [it, fresh] = ids_.emplace(v.get<std::string>(), view); !fresh) {
                    Error(file, view, "id",
                          "duplicate id " + Quote(v.get<std::string>()) + " (first used in " +
                              info_[it->second].file + ")");
                }
                continue;
            }
            // Finds the first component with exactly this class name. A base class name does not
            // match, unlike in Reference.
            size_t k = 0;
            while (k < components.size() && components[k].type->name != key) ++k;
            if (k == components.size()) {
                std::string names;
                for (const BlueprintComponent& c : components)
                    names += (names.empty() ? "" : ", ") + c.type->name;
                Error(file, view, key,
                      ClassRegistry::Find(key)
                          ? "no such component on this object" +
                                (names.empty() ? std::string() : " (it has " + names + ")")
                          : "unknown component type");
                continue;
            }
            if (!v.is_object()) {
                Error(file, view, key, "expected {\"<field>\": value, ...}, got " + Describe(v));
                continue;
            }
            // The values wait for CompileOverrides because a reference among them may name an id
            // that is registered later.
            info_[view].overrides.emplace_back(k, &v);
        }
    }
}

// Appends to bp_.nodes and info_ together, since one index serves both. The view's components
// carry type and enabled state but no fields, so what is later found there is what the copy
// overrides.
int SceneValidator::Run::MakeView(int copy, int innerNode, const std::string& name, int parent) {
    // Distinct paths lead to distinct objects (a path with two ends is refused), so every
    // entry gets a view of its own.
    const int view = static_cast<int>(bp_.nodes.size());
    const SceneBlueprint& inner = bp_.nodes[copy].copyOf->Blueprint();
    BlueprintNode node;
    node.name = name;
    node.viewOf = copy;
    node.innerNode = innerNode;
    // Keeps the order of the template's components, so index k means the same component in the
    // view and in the template.
    for (const BlueprintComponent& c : inner.ComponentsOf(innerNode))
        node.components.push_back({c.type, c.enabled, {}});
    bp_.nodes.push_back(std::move(node));
    bp_.nodes[copy].views.push_back(view);
    info_.push_back({info_[copy].file, parent, {}, false, info_[copy].depth + 1, {}});
    return view;
}

// Converts the fields noted by ReadOverrides and stores them in the views' components. Missing
// required fields are not reported, since an override names just the fields it changes.
void SceneValidator::Run::CompileOverrides() {
    for (size_t n = 0; n < bp_.nodes.size(); ++n) {
        const Site site{info_[n].file, static_cast<int>(n)};
        for (const auto& [k, fields] : info_[n].overrides) {
            BlueprintComponent& out = bp_.nodes[n].components[k];
            const ClassInfo& cls = *out.type;
            for (auto& [key, v] : fields->items()) {
                const std::string where = cls.name + "." + key;
                const FieldInfo* field = cls.FindField(key);
                if (!field) {
                    // "enabled" is a valid key on a component in scene data, so here it gets a
                    // message of its own instead of "unknown field".
                    Error(site.file, site.node, where,
                          key == "enabled" ? "cannot be overridden" : "unknown field");
                    continue;
                }
                BlueprintField f{field, {}};
                // Value has reported any failure, so the field is simply left out and the
                // remaining ones are still converted.
                if (Value(v, *field->type, f.value, site, where, field->required))
                    out.fields.push_back(std::move(f));
            }
        }
    }
}

}  // namespace platform
