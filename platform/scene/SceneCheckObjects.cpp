// Objects of scene data: their own keys, children and the component types they add.
#include "platform/scene/SceneCheck.h"

#include <optional>

namespace platform {

using scene_check::AsInteger;
using scene_check::Describe;
using scene_check::IsTransform;
using scene_check::Quote;
using scene_check::ReadNumbers;

namespace {
// Depth counts from 0, so depths 0 to 127 are accepted and 128 is refused.
constexpr int kMaxNesting = 128;
}  // namespace

// Elements that make no object are left out, so the result can be shorter than the JSON list.
// Error positions still use the index in the file.
std::vector<int> SceneValidator::Run::ReadObjects(const json& list, const std::string& file,
                                                  int parent, const std::string& where) {
    std::vector<int> made;
    if (!list.is_array()) {
        Error(file, parent, where, "expected a list, got " + Describe(list));
        return made;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const int n = ReadObject(list[i], file, parent, where + "[" + std::to_string(i) + "]");
        if (n >= 0) made.push_back(n);
    }
    return made;
}

// Makes the node first and fills it key by key, so errors can name the object and children can
// point to their parent. Returns its index, or -1 when the value is no object or sits too deep.
// Wrong keys do not give -1: the node stays, and the errors fail the check.
int SceneValidator::Run::ReadObject(const json& j, const std::string& file, int parent,
                                    const std::string& where) {
    if (!j.is_object()) {
        Error(file, parent, where, "expected an object, got " + Describe(j));
        return -1;
    }
    // Building and activating walk the tree recursively: a hostile file must not be able
    // to nest deeper than the stack allows.
    const int depth = parent < 0 ? 0 : info_[parent].depth + 1;
    if (depth >= kMaxNesting) {
        Error(file, parent, where,
              "objects are nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return -1;
    }
    // `bp_.nodes` and `info_` grow together, so one index serves both. Objects are passed on as
    // indices because reading children appends to these vectors and can move their elements.
    const int n = static_cast<int>(bp_.nodes.size());
    bp_.nodes.emplace_back();
    info_.push_back({file, parent, {}, false, depth, {}});
    // Asked before the loop because keys come in file order: "components" may stand ahead of
    // "template" and must still be refused.
    const bool isCopy = j.contains("template");
    std::optional<std::string> name, id;
    const json* overrides = nullptr;
    const auto vector3 = [&](const std::string& key, const json& v) -> std::optional<Vector3> {
        float xyz[3];
        if (!ReadNumbers(v, 3, 3, xyz)) {
            Error(file, n, key, "expected [x, y, z], got " + Describe(v));
            return std::nullopt;
        }
        return Vector3{xyz[0], xyz[1], xyz[2]};
    };
    for (auto& [key, v] : j.items()) {
        // Fetched again for each key, since a "children" key before this one may have moved the
        // nodes. The branches below that read other objects or templates look the node up by index
        // afterwards instead of using this reference.
        BlueprintNode& node = bp_.nodes[n];
        if (key == "id") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                Error(file, n, key, "expected a non-empty text, got " + Describe(v));
                continue;
            }
            id = v.get<std::string>();
            // The first object keeps a repeated id, as emplace does not replace an entry. Lookups
            // in `ids_` go on finding that one.
            auto [it, fresh] = ids_.emplace(*id, n);
            if (!fresh)
                Error(file, n, key,
                      "duplicate id " + Quote(*id) + " (first used in " + info_[it->second].file +
                          ")");
        } else if (key == "name" || key == "tag") {
            if (!v.is_string()) {
                Error(file, n, key, "expected text, got " + Describe(v));
                continue;
            }
            if (key == "name") {
                name = v.get<std::string>();
            } else {
                node.tag = v.get<std::string>();
                CheckTag(*node.tag, file, n, key);
            }
        } else if (key == "layer") {
            // Read as a 64-bit value and narrowed only after the range test. Cast to int first,
            // 4294967296 could end up as 0 and pass for a valid layer.
            long long layer = 0;
            if (!AsInteger(v, layer))
                Error(file, n, key, "expected int, got " + Describe(v));
            else if (layer < 0 || layer > 31)
                Error(file, n, key, "layer " + std::to_string(layer) + " is out of range 0..31");
            else {
                node.layer = static_cast<int>(layer);
                CheckLayer(*node.layer, file, n, key);
            }
        } else if (key == "active") {
            if (!v.is_boolean())
                Error(file, n, key, "expected bool, got " + Describe(v));
            else
                node.active = v.get<bool>();
        } else if (key == "position") {
            node.position = vector3(key, v);
        } else if (key == "rotation") {
            node.rotation = vector3(key, v);
        } else if (key == "scale") {
            node.scale = vector3(key, v);
        } else if (key == "template") {
            if (!v.is_string()) {
                Error(file, n, key, "expected a template name, got " + Describe(v));
                info_[n].broken = true;
                continue;
            }
            // An object whose template failed stays in the tree, marked broken, so the rest of the
            // file is still checked.
            auto copyOf = UseTemplate(v.get<std::string>(), file, n, key);
            bp_.nodes[n].copyOf = copyOf;
            if (!copyOf) info_[n].broken = true;
        } else if (key == "overrides") {
            // Only remembered here, because "template" may come later in the object. They are read
            // after the loop, once `copyOf` is known.
            if (isCopy)
                overrides = &v;
            else
                Error(file, n, key, "only beside a template");
        } else if (key == "components" || key == "children") {
            if (isCopy) {
                Error(file, n, key, "not allowed beside a template");
                continue;
            }
            if (key == "children") {
                // Reading the children can move `bp_.nodes`, so the result is held in a local and
                // the node is looked up after the call.
                std::vector<int> children = ReadObjects(v, file, n, key);
                bp_.nodes[n].children = std::move(children);
            } else {
                ReadComponents(v, file, n);
            }
        } else {
            Error(file, n, key, "unknown key");
        }
    }
    // A template copy keeps its template's name unless it is given one.
    BlueprintNode& node = bp_.nodes[n];
    // The first that applies wins: the given name, empty for a copy, the id, "Object". So {"id":
    // "door"} is named "door", while a copy with that id and no name stays empty and DisplayName
    // asks its template. If the template failed, `copyOf` is null and the id is used after all.
    node.name = name                    ? *name
                : isCopy && node.copyOf ? std::string()
                : id                    ? *id
                                        : std::string("Object");
    // Overrides refer to objects inside the template, so they are passed over when it failed; that
    // failure already has its error.
    if (overrides && node.copyOf) ReadOverrides(*overrides, file, n);
    return n;
}

// Settles only the class of each component. Its fields wait for CompileValues, because they may
// refer to ids that have not been read yet.
void SceneValidator::Run::ReadComponents(const json& list, const std::string& file, int n) {
    if (!list.is_array()) {
        Error(file, n, "components", "expected a list, got " + Describe(list));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        const std::string where = "components[" + std::to_string(i) + "]";
        if (!c.is_object()) {
            Error(file, n, where, "expected an object, got " + Describe(c));
            continue;
        }
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) {
            Error(file, n, where + ".type",
                  type == c.end() ? "missing" : "expected a class name, got " + Describe(*type));
            continue;
        }
        const std::string typeName = type->get<std::string>();
        const ClassInfo* cls = ClassRegistry::Find(typeName);
        if (!cls) {
            Error(file, n, typeName, "unknown component type");
            continue;
        }
        if (!cls->create || IsTransform(*cls)) {
            Error(file, n, typeName, "not a component type scene data may add");
            continue;
        }
        // Both lists get an entry or neither does, so index i means the same component in each. It
        // is not the index in the file: if components[0] is refused, components[1] becomes entry
        // 0. The stored pointer leads into a document that `docs_` keeps.
        bp_.nodes[n].components.push_back({cls, true, {}});
        info_[n].components.push_back(&c);
    }
}

}  // namespace platform
