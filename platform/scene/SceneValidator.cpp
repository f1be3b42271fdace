#include "platform/scene/SceneValidator.h"

#include <cfloat>
#include <climits>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetDatabase.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/JsonExcerpt.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

namespace {

constexpr int kMaxNesting = 128;

// Ordered, so that errors come in the order of the file.
using json = nlohmann::ordered_json;

// Templates being checked on this thread, outermost first: (package, name). A template that
// uses itself, directly or through others, is found here instead of recursing for ever.
std::vector<std::pair<std::string, std::string>>& TemplateStack() {
    thread_local std::vector<std::pair<std::string, std::string>> stack;
    return stack;
}

std::string Quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// What a JSON value is, in the words the errors use.
std::string Describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "list";
        case json::value_t::object:
            return "object";
        default:
            return "value";
    }
}

// The JSON integer as a 64-bit value; false for non-integers and values beyond 64 bits.
bool AsInteger(const json& j, long long& out) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(LLONG_MAX)) return false;
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<long long>();
        return true;
    }
    return false;
}

bool ReadNumbers(const json& j, size_t minCount, size_t maxCount, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const double d = j[i].get<double>();
        if (d > FLT_MAX || d < -FLT_MAX) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "not found";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > AssetDatabase::kMaxFileBytes) {
        why = ec ? ec.message() : "over the size limit of 64 MiB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

bool IsTransform(const ClassInfo& c) {
    return &c == &ClassInfoOf<Transform>();
}

}  // namespace

bool IsSceneDataName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

// One check of one id space: a scene with its includes, or one template.
class SceneValidator::Run {
public:
    explicit Run(SceneValidator& owner) : owner_(owner) {}

    bool CheckScene(std::string_view name) {
        const std::string file = "scenes/" + std::string(name) + ".json";
        if (!IsSceneDataName(name)) {
            Error(file, -1, "scene", "scene names are letters, digits, '_' and '-'");
            return false;
        }
        const json* doc = Parse(file, file, "scene", "no such scene");
        if (!doc) return false;
        if (!doc->is_object()) {
            Error(file, -1, "scene", "expected an object at the top, got " + Describe(*doc));
            return false;
        }
        for (auto& [key, value] : doc->items()) {
            if (key == "scene") {
                if (!value.is_string())
                    Error(file, -1, "scene", "expected text, got " + Describe(value));
                else if (value.get<std::string>() != name)
                    Error(file, -1, "scene",
                          "names " + Quote(value.get<std::string>()) + ", the file is " +
                              Quote(name));
            } else if (key != "include" && key != "objects") {
                Error(file, -1, key, "unknown key");
            }
        }
        if (!doc->contains("scene")) Error(file, -1, "scene", "missing");
        includeStack_.push_back(file);
        included_.insert(file);
        bp_.roots = ReadContents(*doc, file);
        ResolveAttaches();
        CompileValues();
        return errors_.empty();
    }

    bool CheckTemplate(std::string_view name) {
        const std::string file = "scenes/templates/" + std::string(name) + ".json";
        if (!IsSceneDataName(name)) {
            Error(file, -1, "template", "template names are letters, digits, '_' and '-'");
            return false;
        }
        const json* doc = Parse(file, file, "template", "no such template");
        if (!doc) return false;
        if (!doc->is_object()) {
            Error(file, -1, "template", "expected an object at the top, got " + Describe(*doc));
            return false;
        }
        for (auto& [key, value] : doc->items()) {
            if (key == "template") {
                if (!value.is_string())
                    Error(file, -1, "template", "expected text, got " + Describe(value));
                else if (value.get<std::string>() != name)
                    Error(file, -1, "template",
                          "names " + Quote(value.get<std::string>()) + ", the file is " +
                              Quote(name));
            } else if (key != "object") {
                Error(file, -1, key, "unknown key");
            }
        }
        if (!doc->contains("template")) Error(file, -1, "template", "missing");
        if (!doc->contains("object")) {
            Error(file, -1, "object", "missing");
            return false;
        }
        const int root = ReadObject((*doc)["object"], file, -1, "object");
        if (root >= 0) bp_.roots.push_back(root);
        CompileValues();
        return errors_.empty() && root >= 0;
    }

    SceneBlueprint TakeBlueprint() { return std::move(bp_); }

    void TakeErrors(std::vector<std::string>& out) {
        std::set<std::string> seen;
        for (const Pending& p : errors_) {
            std::string line = p.verbatim.empty()
                                   ? p.file + ": " + (p.node < 0 ? "-" : Path(p.node)) + ": " +
                                         p.where + ": " + p.what
                                   : p.verbatim;
            line = OneLine(line);
            if (seen.insert(line).second) out.push_back(std::move(line));
        }
    }

private:
    struct Pending {
        std::string file;
        int node = -1;
        std::string where, what;
        std::string verbatim;  // a finished line (a used template's own errors)
    };
    struct NodeInfo {
        std::string file;
        int parent = -1;
        std::vector<const json*> components;  // beside bp_.nodes[i].components
        bool broken = false;  // its template failed: references to it are not checked
        int depth = 0;        // levels of parents within its file
    };
    // Included roots waiting for their "parent" id, resolved once every file is read.
    struct Attach {
        std::string file, where, parentId;
        std::vector<int> roots;
    };
    struct Site {
        const std::string& file;
        int node;
    };

    void Error(const std::string& file, int node, std::string where, std::string what) {
        sink_->push_back({file, node, std::move(where), std::move(what), {}});
    }

    // --- Files -------------------------------------------------------------------------------

    // Reads and parses `file`; a missing or unreadable one is reported at (from, where).
    const json* Parse(const std::string& file, const std::string& from, const std::string& where,
                      const std::string& missing) {
        std::string text, why;
        if (!ReadFile(owner_.root_ / file, text, why)) {
            Error(from, -1, where, why == "not found" ? missing : Quote(file) + " " + why);
            return nullptr;
        }
        try {
            docs_.push_back(std::make_unique<json>(json::parse(text, nullptr, true, true)));
        } catch (const json::parse_error& e) {
            size_t line = 1, column = 1;
            const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
            for (size_t i = 0; i < end; ++i) {
                if (text[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            std::string detail = e.what();
            if (size_t at = detail.find("parse error"); at != std::string::npos)
                if (size_t colon = detail.find(": ", at); colon != std::string::npos)
                    detail = detail.substr(colon + 2);
            Error(file, -1, "json",
                  "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                      detail);
            return nullptr;
        }
        return docs_.back().get();
    }

    // The objects of a scene or included file, then those of its includes: the roots that are
    // not attached to a "parent".
    std::vector<int> ReadContents(const json& doc, const std::string& file) {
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
                if (!ok) continue;
            } else {
                Error(file, -1, where,
                      "expected a file name or {\"file\", \"parent\"}, got " + Describe(entry));
                continue;
            }
            const std::string path = ResolveInclude(file, target, where);
            if (path.empty()) continue;
            std::vector<int> subRoots = ReadIncluded(path, file, where);
            if (parentId.empty())
                roots.insert(roots.end(), subRoots.begin(), subRoots.end());
            else
                attaches_.push_back({file, where, parentId, std::move(subRoots)});
        }
        return roots;
    }

    // The package-relative path of an include, or empty (reported) when it leaves scenes/.
    std::string ResolveInclude(const std::string& from, const std::string& target,
                               const std::string& where) {
        if (target.empty() || target.front() == '/' || target.find('\\') != std::string::npos) {
            Error(from, -1, where, "include " + Quote(target) + " must be a relative path");
            return {};
        }
        const std::string path = (std::filesystem::path(from).parent_path() / target)
                                     .lexically_normal()
                                     .generic_string();
        if (path.rfind("scenes/", 0) != 0 || path.find("..") != std::string::npos) {
            Error(from, -1, where, "include " + Quote(target) + " leaves the scenes folder");
            return {};
        }
        return path;
    }

    std::vector<int> ReadIncluded(const std::string& path, const std::string& from,
                                  const std::string& where) {
        for (size_t i = 0; i < includeStack_.size(); ++i) {
            if (includeStack_[i] != path) continue;
            std::string chain;
            for (size_t k = i; k < includeStack_.size(); ++k) chain += includeStack_[k] + " -> ";
            Error(from, -1, where, "include cycle: " + chain + path);
            return {};
        }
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
        includeStack_.push_back(path);
        std::vector<int> roots = ReadContents(*doc, path);
        includeStack_.pop_back();
        return roots;
    }

    void ResolveAttaches() {
        for (Attach& a : attaches_) {
            auto it = ids_.find(a.parentId);
            if (it == ids_.end()) {
                Error(a.file, -1, a.where + ".parent", "unknown id " + Quote(a.parentId));
                continue;
            }
            const int parent = it->second;
            bool inside = false;
            for (int q = parent; q >= 0 && !inside; q = info_[q].parent)
                for (int r : a.roots) inside = inside || r == q;
            if (inside) {
                Error(a.file, -1, a.where + ".parent",
                      "id " + Quote(a.parentId) + " is one of the included objects");
                continue;
            }
            for (int r : a.roots) {
                info_[r].parent = parent;
                bp_.nodes[parent].children.push_back(r);
            }
        }
    }

    // --- Objects -----------------------------------------------------------------------------

    std::vector<int> ReadObjects(const json& list, const std::string& file, int parent,
                                 const std::string& where) {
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

    int ReadObject(const json& j, const std::string& file, int parent, const std::string& where) {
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
        const int n = static_cast<int>(bp_.nodes.size());
        bp_.nodes.emplace_back();
        info_.push_back({file, parent, {}, false, depth});
        const bool isCopy = j.contains("template");
        std::optional<std::string> name, id;
        const auto vector3 = [&](const std::string& key, const json& v) -> std::optional<Vector3> {
            float xyz[3];
            if (!ReadNumbers(v, 3, 3, xyz)) {
                Error(file, n, key, "expected [x, y, z], got " + Describe(v));
                return std::nullopt;
            }
            return Vector3{xyz[0], xyz[1], xyz[2]};
        };
        for (auto& [key, v] : j.items()) {
            BlueprintNode& node = bp_.nodes[n];
            if (key == "id") {
                if (!v.is_string() || v.get<std::string>().empty()) {
                    Error(file, n, key, "expected a non-empty text, got " + Describe(v));
                    continue;
                }
                id = v.get<std::string>();
                auto [it, fresh] = ids_.emplace(*id, n);
                if (!fresh)
                    Error(file, n, key,
                          "duplicate id " + Quote(*id) + " (first used in " +
                              info_[it->second].file + ")");
            } else if (key == "name" || key == "tag") {
                if (!v.is_string()) {
                    Error(file, n, key, "expected text, got " + Describe(v));
                    continue;
                }
                if (key == "name")
                    name = v.get<std::string>();
                else
                    node.tag = v.get<std::string>();
            } else if (key == "layer") {
                long long layer = 0;
                if (!AsInteger(v, layer))
                    Error(file, n, key, "expected int, got " + Describe(v));
                else if (layer < 0 || layer > 31)
                    Error(file, n, key,
                          "layer " + std::to_string(layer) + " is out of range 0..31");
                else
                    node.layer = static_cast<int>(layer);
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
                auto copyOf = UseTemplate(v.get<std::string>(), file, n, key);
                bp_.nodes[n].copyOf = copyOf;
                if (!copyOf) info_[n].broken = true;
            } else if (key == "components" || key == "children") {
                if (isCopy) {
                    Error(file, n, key, "not allowed beside a template");
                    continue;
                }
                if (key == "children") {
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
        node.name = name                    ? *name
                    : isCopy && node.copyOf ? std::string()
                    : id                    ? *id
                                            : std::string("Object");
        return n;
    }

    void ReadComponents(const json& list, const std::string& file, int n) {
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
                Error(
                    file, n, where + ".type",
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
            bp_.nodes[n].components.push_back({cls, true, {}});
            info_[n].components.push_back(&c);
        }
    }

    // --- Templates ---------------------------------------------------------------------------

    std::shared_ptr<const TemplateAsset> UseTemplate(const std::string& name,
                                                     const std::string& file, int node,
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
        if (!std::filesystem::is_regular_file(
                owner_.root_ / "scenes" / "templates" / (name + ".json"), ec)) {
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
        auto asset = std::dynamic_pointer_cast<const TemplateAsset>(
            AssetDatabase::Instance().Load(owner_.root_, TemplateAsset::StaticKind, name, error));
        if (asset) {
            owner_.templates_[name].asset = asset;
            return asset;
        }
        if (error.rfind("scenes/", 0) != 0) {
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

    void AddTemplateErrors(const std::string& name, const std::vector<std::string>& lines) {
        if (lines.empty() || !reportedTemplates_.insert(name).second) return;
        for (const std::string& line : lines) sink_->push_back({{}, -1, {}, {}, line});
    }

    // --- Values ------------------------------------------------------------------------------

    void CompileValues() {
        for (size_t n = 0; n < bp_.nodes.size(); ++n) {
            for (size_t k = 0; k < info_[n].components.size(); ++k) {
                const Site site{info_[n].file, static_cast<int>(n)};
                CompileComponent(*info_[n].components[k], bp_.nodes[n].components[k], site);
            }
        }
    }

    void CompileComponent(const json& j, BlueprintComponent& out, const Site& site) {
        const ClassInfo& cls = *out.type;
        for (auto& [key, v] : j.items()) {
            if (key == "type") continue;
            const std::string where = cls.name + "." + key;
            if (key == "enabled") {
                if (!v.is_boolean())
                    Error(site.file, site.node, where, "expected bool, got " + Describe(v));
                else
                    out.enabled = v.get<bool>();
                continue;
            }
            const FieldInfo* field = cls.FindField(key);
            if (!field) {
                Error(site.file, site.node, where, "unknown field");
                continue;
            }
            BlueprintField f{field, {}};
            if (Value(v, *field->type, f.value, site, where, field->required))
                out.fields.push_back(std::move(f));
        }
        for (const ClassInfo* c = &cls; c; c = c->base)
            for (const FieldInfo& f : c->fields)
                if (f.required && !j.contains(f.name))
                    Error(site.file, site.node, cls.name + "." + f.name, "required field missing");
    }

    bool Mismatch(const json& j, const FieldType& t, const Site& site, const std::string& where) {
        Error(site.file, site.node, where, "expected " + t.typeName + ", got " + Describe(j));
        return false;
    }

    bool Value(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
               const std::string& where, bool required) {
        out.kind = t.kind;
        switch (t.kind) {
            case FieldKind::Int: {
                long long v = 0;
                if (!AsInteger(j, v)) {
                    if (j.is_number_float()) {
                        Error(site.file, site.node, where, "expected int, got a fractional number");
                        return false;
                    }
                    if (j.is_number()) return OutOfRange(j, "int", site, where);
                    return Mismatch(j, t, site, where);
                }
                if (v < INT_MIN || v > INT_MAX) return OutOfRange(j, "int", site, where);
                out.i = static_cast<int>(v);
                return true;
            }
            case FieldKind::Float: {
                if (!j.is_number()) return Mismatch(j, t, site, where);
                const double d = j.get<double>();
                if (d > FLT_MAX || d < -FLT_MAX) return OutOfRange(j, "float", site, where);
                out.f = static_cast<float>(d);
                return true;
            }
            case FieldKind::Bool:
                if (!j.is_boolean()) return Mismatch(j, t, site, where);
                out.b = j.get<bool>();
                return true;
            case FieldKind::String:
                if (!j.is_string()) return Mismatch(j, t, site, where);
                out.s = j.get<std::string>();
                return true;
            case FieldKind::Enum:
                return EnumValue(j, t, out, site, where);
            case FieldKind::Vector2:
            case FieldKind::Vector3:
            case FieldKind::Quaternion: {
                const size_t count = t.kind == FieldKind::Vector2 ? 2 : 3;
                float xyz[3] = {0, 0, 0};
                if (!ReadNumbers(j, count, count, xyz)) {
                    Error(site.file, site.node, where,
                          "expected " + t.typeName + (count == 2 ? " [x, y]" : " [x, y, z]") +
                              (t.kind == FieldKind::Quaternion ? " in degrees" : "") + ", got " +
                              Describe(j));
                    return false;
                }
                out.v = Vector3{xyz[0], xyz[1], xyz[2]};
                if (t.kind == FieldKind::Quaternion) out.q = Quaternion::Euler(out.v);
                return true;
            }
            case FieldKind::Color:
                return ColorValue(j, t, out, site, where);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return RefValue(j, t, out, site, where, required);
            case FieldKind::AssetRef:
                return AssetValue(j, t, out, site, where, required);
            case FieldKind::List: {
                if (!j.is_array()) return Mismatch(j, t, site, where);
                out.items.resize(j.size());
                bool ok = true;
                for (size_t i = 0; i < j.size(); ++i)
                    ok = Value(j[i], *t.element, out.items[i], site,
                               where + "[" + std::to_string(i) + "]", required) &&
                         ok;
                return ok;
            }
            case FieldKind::Record:
                return RecordValue(j, t, out, site, where);
            case FieldKind::CallbackList:
                return CallbackValue(j, t, out, site, where);
        }
        return Mismatch(j, t, site, where);
    }

    bool OutOfRange(const json& j, const char* type, const Site& site, const std::string& where) {
        Error(site.file, site.node, where,
              "value " + JsonExcerpt(j) + " is out of range for " + type);
        return false;
    }

    bool EnumValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                   const std::string& where) {
        std::string names;
        for (const auto& e : t.enumValues)
            names += (names.empty() ? "" : ", ") + std::string(e.name);
        if (j.is_string()) {
            for (const auto& e : t.enumValues)
                if (j.get<std::string>() == e.name) {
                    out.i = e.value;
                    return true;
                }
            Error(site.file, site.node, where,
                  "unknown value " + Quote(j.get<std::string>()) +
                      (names.empty() ? " (this enumeration takes numbers)"
                                     : " (one of " + names + ")"));
            return false;
        }
        long long v = 0;
        if (!AsInteger(j, v)) {
            Error(site.file, site.node, where,
                  "expected an enumeration value (a name or an int), got " + Describe(j));
            return false;
        }
        if (v < INT_MIN || v > INT_MAX) return OutOfRange(j, "an enumeration", site, where);
        if (!t.enumValues.empty()) {
            bool known = false;
            for (const auto& e : t.enumValues) known = known || e.value == v;
            if (!known) {
                Error(site.file, site.node, where,
                      "value " + std::to_string(v) + " is out of range (one of " + names + ")");
                return false;
            }
        }
        out.i = static_cast<int>(v);
        return true;
    }

    bool ColorValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                    const std::string& where) {
        if (j.is_string()) {
            auto c = Color::FromHex(j.get<std::string>());
            if (!c) {
                Error(site.file, site.node, where,
                      "colour " + Quote(j.get<std::string>()) +
                          " is not \"#RRGGBB\" or \"#RRGGBBAA\"");
                return false;
            }
            out.c = *c;
            return true;
        }
        float rgba[4] = {1, 1, 1, 1};
        if (!ReadNumbers(j, 3, 4, rgba)) {
            Error(site.file, site.node, where,
                  "expected " + t.typeName + " [r, g, b(, a)] or \"#RRGGBB(AA)\", got " +
                      Describe(j));
            return false;
        }
        for (float ch : rgba)
            if (ch < 0 || ch > 1) {
                Error(site.file, site.node, where,
                      "colour channels are 0..1, got " + JsonExcerpt(j));
                return false;
            }
        out.c = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
        return true;
    }

    // {"ref": id} (an object) or {"ref": id, "component": Type}. `need` is the class the
    // component must be; `fallback` the class used when "component" is left out (null: the
    // reference is to the object). Sets the reference and, for components, the class named.
    bool Reference(const json& j, const ClassInfo* need, const ClassInfo* fallback,
                   bool takesComponent, BlueprintRef& ref, const ClassInfo*& named,
                   const Site& site, const std::string& where, const std::string& expected) {
        if (!j.is_object() || !j.contains("ref")) {
            Error(site.file, site.node, where, "expected " + expected + ", got " + Describe(j));
            return false;
        }
        bool ok = true;
        std::string id;
        named = fallback;
        for (auto& [key, v] : j.items()) {
            if (key == "ref") {
                if (v.is_string())
                    id = v.get<std::string>();
                else {
                    Error(site.file, site.node, where + ".ref",
                          "expected an id, got " + Describe(v));
                    ok = false;
                }
            } else if (key == "component" && takesComponent) {
                if (!v.is_string()) {
                    Error(site.file, site.node, where + ".component",
                          "expected a class name, got " + Describe(v));
                    ok = false;
                    continue;
                }
                named = ClassRegistry::Find(v.get<std::string>());
                if (!named) {
                    Error(site.file, site.node, where + ".component",
                          "unknown component type " + Quote(v.get<std::string>()));
                    ok = false;
                } else if (need && !named->IsA(*need)) {
                    Error(site.file, site.node, where + ".component",
                          named->name + " is not a " + need->name);
                    ok = false;
                } else if (!named->IsA(ClassInfoOf<Component>())) {
                    Error(site.file, site.node, where + ".component",
                          named->name + " is not a component type");
                    ok = false;
                }
            } else {
                Error(site.file, site.node, where + "." + key, "unknown key");
                ok = false;
            }
        }
        if (!ok) return false;
        auto it = ids_.find(id);
        if (it == ids_.end()) {
            Error(site.file, site.node, where, "unknown id " + Quote(id));
            return false;
        }
        ref.node = it->second;
        ref.component = BlueprintRef::kObject;
        if (!named) return true;
        if (IsTransform(*named)) {
            ref.component = BlueprintRef::kTransform;
            return true;
        }
        if (info_[ref.node].broken) {
            ref.component = 0;  // its template failed, which is reported already
            return true;
        }
        const auto& components = bp_.ComponentsOf(ref.node);
        for (size_t k = 0; k < components.size(); ++k)
            if (components[k].type->IsA(*named)) {
                ref.component = static_cast<int>(k);
                return true;
            }
        Error(site.file, site.node, where,
              "object " + Quote(id) + " has no " + named->name + " component");
        return false;
    }

    bool RefValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                  const std::string& where, bool required) {
        if (j.is_null()) {
            if (!required) return true;
            Error(site.file, site.node, where, "required reference is null");
            return false;
        }
        const bool toComponent = t.kind == FieldKind::ComponentRef;
        const ClassInfo* cls = toComponent ? t.componentClass() : nullptr;
        const ClassInfo* named = nullptr;
        return Reference(j, cls, cls, toComponent, out.ref, named, site, where,
                         toComponent ? t.typeName + " {\"ref\": id, \"component\": type}"
                                     : t.typeName + " {\"ref\": id}");
    }

    bool AssetValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                    const std::string& where, bool required) {
        if (j.is_null()) {
            if (!required) return true;
            Error(site.file, site.node, where, "required reference is null");
            return false;
        }
        const std::string kind = t.assetKind;
        const bool isTemplate = kind == TemplateAsset::StaticKind;
        const char* key = isTemplate ? "template" : "asset";
        if (!j.is_object() || j.size() != 1 || !j.contains(key) || !j[key].is_string()) {
            Error(site.file, site.node, where,
                  "expected " + t.typeName + " {\"" + key +
                      "\": " + (isTemplate ? "name" : "path") + "}, got " +
                      (j.is_object() ? JsonExcerpt(j) : Describe(j)));
            return false;
        }
        const std::string name = j[key].get<std::string>();
        if (isTemplate) {
            auto asset = UseTemplate(name, site.file, site.node, where);
            out.asset = std::const_pointer_cast<TemplateAsset>(asset);
            return asset != nullptr;
        }
        std::string error;
        out.asset = AssetDatabase::Instance().Load(owner_.root_, kind, name, error);
        if (!out.asset) {
            Error(site.file, site.node, where, "unknown asset " + Quote(name) + ": " + error);
            return false;
        }
        return true;
    }

    bool RecordValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                     const std::string& where) {
        if (!j.is_object()) return Mismatch(j, t, site, where);
        const RecordInfo& record = *t.record();
        bool ok = true;
        for (auto& [key, v] : j.items()) {
            const FieldInfo* field = record.FindField(key);
            if (!field) {
                Error(site.file, site.node, where + "." + key, "unknown field");
                ok = false;
                continue;
            }
            BlueprintField f{field, {}};
            if (Value(v, *field->type, f.value, site, where + "." + key, field->required))
                out.fields.push_back(std::move(f));
            else
                ok = false;
        }
        for (const FieldInfo& f : record.fields)
            if (f.required && !j.contains(f.name)) {
                Error(site.file, site.node, where + "." + f.name, "required field missing");
                ok = false;
            }
        return ok;
    }

    bool CallbackValue(const json& j, const FieldType& t, BlueprintValue& out, const Site& site,
                       const std::string& where) {
        if (!j.is_array()) return Mismatch(j, t, site, where);
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            BlueprintCall call;
            if (Call(j[i], call, site, where + "[" + std::to_string(i) + "]"))
                out.calls.push_back(std::move(call));
            else
                ok = false;
        }
        return ok;
    }

    bool Call(const json& j, BlueprintCall& call, const Site& site, const std::string& where) {
        if (!j.is_object()) {
            Error(site.file, site.node, where,
                  "expected a call {\"target\", \"method\"(, \"arg\")}, got " + Describe(j));
            return false;
        }
        bool ok = true;
        for (auto& [key, v] : j.items())
            if (key != "target" && key != "method" && key != "arg") {
                Error(site.file, site.node, where + "." + key, "unknown key");
                ok = false;
            }
        auto target = j.find("target");
        auto method = j.find("method");
        if (target == j.end()) {
            Error(site.file, site.node, where + ".target", "missing");
            ok = false;
        }
        if (method == j.end() || !method->is_string()) {
            Error(
                site.file, site.node, where + ".method",
                method == j.end() ? "missing" : "expected a method name, got " + Describe(*method));
            ok = false;
        }
        if (!ok) return false;
        const ClassInfo* cls = nullptr;
        if (!Reference(*target, nullptr, nullptr, true, call.target, cls, site, where + ".target",
                       "a target {\"ref\": id(, \"component\": type)}"))
            return false;
        const ClassInfo& on = cls ? *cls : ClassInfoOf<SceneObject>();
        const std::string name = method->get<std::string>();
        std::vector<const MethodInfo*> candidates;
        on.FindMethods(name, candidates);
        if (candidates.empty()) {
            Error(site.file, site.node, where + ".method",
                  "unknown method " + Quote(name) + " of " + on.name);
            return false;
        }
        auto arg = j.find("arg");
        if (arg == j.end()) {
            for (const MethodInfo* m : candidates)
                if (!m->param) {
                    call.method = m;
                    return true;
                }
            Error(site.file, site.node, where + ".arg",
                  "missing: " + on.name + "." + name + " takes " +
                      candidates.front()->param->typeName);
            return false;
        }
        std::vector<const MethodInfo*> taking;
        for (const MethodInfo* m : candidates)
            if (m->param) taking.push_back(m);
        if (taking.empty()) {
            Error(site.file, site.node, where + ".arg",
                  on.name + "." + name + " takes no argument");
            return false;
        }
        if (taking.size() == 1) {
            BlueprintValue v;
            if (!Value(*arg, *taking.front()->param, v, site, where + ".arg", false)) return false;
            call.method = taking.front();
            call.arg = std::move(v);
            return true;
        }
        // Overloads: the first whose parameter takes the value; an integer prefers int.
        for (int pass = 0; pass < 2; ++pass) {
            for (const MethodInfo* m : taking) {
                if (pass == 0 && arg->is_number_integer() && m->param->kind == FieldKind::Float)
                    continue;
                std::vector<Pending> scratch;
                std::vector<Pending>* saved = std::exchange(sink_, &scratch);
                BlueprintValue v;
                const bool fits = Value(*arg, *m->param, v, site, where + ".arg", false);
                sink_ = saved;
                if (fits) {
                    call.method = m;
                    call.arg = std::move(v);
                    return true;
                }
            }
        }
        std::string types;
        for (const MethodInfo* m : taking)
            types += (types.empty() ? "" : ", ") + m->param->typeName;
        Error(site.file, site.node, where + ".arg",
              "no " + on.name + "." + name + " takes " + Describe(*arg) + " (they take " + types +
                  ")");
        return false;
    }

    // --- Paths -------------------------------------------------------------------------------

    std::string DisplayName(const SceneBlueprint& bp, int n) const {
        const BlueprintNode& node = bp.nodes[n];
        if (!node.name.empty() || !node.copyOf) return node.name;
        const SceneBlueprint& inner = node.copyOf->Blueprint();
        return DisplayName(inner, inner.roots.front());
    }

    std::string Path(int n) const {
        std::string path = DisplayName(bp_, n);
        for (int p = info_[n].parent; p >= 0; p = info_[p].parent)
            path = DisplayName(bp_, p) + "/" + path;
        return path.empty() ? "Object" : path;
    }

    SceneValidator& owner_;
    SceneBlueprint bp_;
    std::vector<NodeInfo> info_;
    std::map<std::string, int, std::less<>> ids_;
    std::vector<Pending> errors_;
    std::vector<Pending>* sink_ = &errors_;
    std::vector<std::unique_ptr<json>> docs_;
    std::vector<std::string> includeStack_;
    std::set<std::string> included_;
    std::vector<Attach> attaches_;
    std::set<std::string> reportedTemplates_;
};

SceneValidator::SceneValidator(std::filesystem::path packageRoot) : root_(std::move(packageRoot)) {}
SceneValidator::~SceneValidator() = default;

std::shared_ptr<const SceneBlueprint> SceneValidator::Scene(std::string_view name,
                                                            std::vector<std::string>& errors) {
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
