// Includes of a scene: the files it pulls in, each once, and where their roots attach.
#include "platform/scene/SceneCheck.h"

#include <filesystem>

namespace platform {

using scene_check::Describe;
using scene_check::Quote;

// Calls itself through ReadIncluded, so includes are read depth first. A file's own roots come
// before those of its includes, in the order of the list.
std::vector<int> SceneValidator::Run::ReadContents(const json& doc, const std::string& file) {
    std::vector<int> roots;
    if (auto it = doc.find("objects"); it != doc.end())
        roots = ReadObjects(*it, file, -1, "objects");
    auto inc = doc.find("include");
    if (inc == doc.end()) return roots;
    if (!inc->is_array()) {
        Error(file, -1, "include", "expected a list, got " + Describe(*inc));
        return roots;
    }
    for (size_t i = 0; i < inc->size(); ++i) {
        const json& entry = (*inc)[i];
        const std::string where = "include[" + std::to_string(i) + "]";
        std::string target, parentId;
        if (entry.is_string()) {
            target = entry.get<std::string>();
        } else if (entry.is_object()) {
            bool ok = true;
            for (auto& [key, value] : entry.items()) {
                if ((key == "file" || key == "parent") && !value.is_string()) {
                    Error(file, -1, where + "." + key, "expected text, got " + Describe(value));
                    ok = false;
                } else if (key == "file") {
                    target = value.get<std::string>();
                } else if (key == "parent") {
                    parentId = value.get<std::string>();
                } else {
                    Error(file, -1, where + "." + key, "unknown key");
                }
            }
            if (!entry.contains("file")) {
                Error(file, -1, where + ".file", "missing");
                ok = false;
            }
            // Only a missing "file" or a value of the wrong kind skips the entry. An unknown key
            // is reported, yet the file is still read, so its own errors show up in the same run.
            if (!ok) continue;
        } else {
            Error(file, -1, where,
                  "expected a file name or {\"file\", \"parent\"}, got " + Describe(entry));
            continue;
        }
        const std::string path = ResolveInclude(file, target, where);
        if (path.empty()) continue;
        std::vector<int> subRoots = ReadIncluded(path, file, where);
        // Roots without a "parent" go up to the including file and in the end to the scene's
        // roots. The others are set aside, since the parent's id may stand in a file not read yet.
        // An empty "parent" text counts as none.
        if (parentId.empty())
            roots.insert(roots.end(), subRoots.begin(), subRoots.end());
        else
            attaches_.push_back({file, where, parentId, std::move(subRoots)});
    }
    return roots;
}

std::string SceneValidator::Run::ResolveInclude(const std::string& from, const std::string& target,
                                                const std::string& where) {
    if (target.empty() || target.front() == '/' || target.find('\\') != std::string::npos) {
        Error(from, -1, where, "include " + Quote(target) + " must be a relative path");
        return {};
    }
    // Relative to the folder of the including file: from scenes/a/b.json, "../c.json" gives
    // scenes/c.json, while "../../x.json" gives x.json and is refused below. Normalizing also
    // gives different spellings of a path one form, which ReadIncluded needs as it compares paths
    // as text.
    const std::string path =
        (std::filesystem::path(from).parent_path() / target).lexically_normal().generic_string();
    if (path.rfind("scenes/", 0) != 0 || path.find("..") != std::string::npos) {
        Error(from, -1, where, "include " + Quote(target) + " leaves the scenes folder");
        return {};
    }
    return path;
}

// Looks for a cycle before it looks for a repeat. Files on the stack are in `included_` too, so in
// the other order a cycle would be reported as a plain second include, without its chain.
std::vector<int> SceneValidator::Run::ReadIncluded(const std::string& path, const std::string& from,
                                                   const std::string& where) {
    for (size_t i = 0; i < includeStack_.size(); ++i) {
        if (includeStack_[i] != path) continue;
        std::string chain;
        for (size_t k = i; k < includeStack_.size(); ++k) chain += includeStack_[k] + " -> ";
        Error(from, -1, where, "include cycle: " + chain + path);
        return {};
    }
    // Covers the whole run, not just the open chain: if b.json and c.json both include d.json, the
    // second include is an error. Reading it again would add its objects and their ids twice.
    if (!included_.insert(path).second) {
        Error(from, -1, where, Quote(path) + " is included more than once");
        return {};
    }
    const json* doc = Parse(path, from, where, "included file " + Quote(path) + " not found");
    if (!doc) return {};
    if (!doc->is_object()) {
        Error(path, -1, "objects", "expected {\"objects\": [...]}, got " + Describe(*doc));
        return {};
    }
    for (auto& [key, value] : doc->items())
        if (key != "objects" && key != "include") Error(path, -1, key, "unknown key");
    // The file is on the stack only while its contents are read, so the stack is exactly the chain
    // from the scene to the file being read.
    includeStack_.push_back(path);
    std::vector<int> roots = ReadContents(*doc, path);
    includeStack_.pop_back();
    return roots;
}

// Must run after the outermost ReadContents, when `ids_` covers all files. A failed attach leaves
// its roots without a parent and out of the blueprint's roots; the error reported makes the check
// fail.
void SceneValidator::Run::ResolveAttaches() {
    for (Attach& a : attaches_) {
        auto it = ids_.find(a.parentId);
        if (it == ids_.end()) {
            Error(a.file, -1, a.where + ".parent", "unknown id " + Quote(a.parentId));
            continue;
        }
        const int parent = it->second;
        bool inside = false;
        // Climbs from the new parent to its root. Meeting one of the included roots means the
        // attach would close a loop, and walks up the parents, such as Path, would not end.
        // Earlier attaches have already set their parents, so two includes that attach to each
        // other are caught at the second.
        for (int q = parent; q >= 0 && !inside; q = info_[q].parent)
            for (int r : a.roots) inside = inside || r == q;
        if (inside) {
            Error(a.file, -1, a.where + ".parent",
                  "id " + Quote(a.parentId) + " is one of the included objects");
            continue;
        }
        for (int r : a.roots) {
            // The link is kept both ways: upwards in `info_` for paths and this loop test,
            // downwards in the blueprint.
            info_[r].parent = parent;
            bp_.nodes[parent].children.push_back(r);
        }
    }
}

}  // namespace platform
