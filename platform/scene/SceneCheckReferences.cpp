// References in field values: to objects and their components by id, and to assets by name.
#include "platform/scene/SceneCheck.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/core/Component.h"
#include "platform/scene/JsonExcerpt.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

using scene_check::Describe;
using scene_check::IsTransform;
using scene_check::Quote;

// Collects the id and the class to look for from the object's keys, then resolves them to a node
// index and a component index. fallback is the class to look for when no "component" key is given,
// and need is what a named class must derive from. ref is written once the id has resolved, and
// named comes back null when the object itself is meant.
bool SceneValidator::Run::Reference(const json& j, const ClassInfo* need, const ClassInfo* fallback,
                                    bool takesComponent, BlueprintRef& ref, const ClassInfo*& named,
                                    const Site& site, const std::string& where,
                                    const std::string& expected) {
    if (!j.is_object() || !j.contains("ref")) {
        Error(site.file, site.node, where, "expected " + expected + ", got " + Describe(j));
        return false;
    }
    // Cleared instead of returning, so a value with several bad keys gets an error for each of
    // them in one pass.
    bool ok = true;
    std::string id;
    named = fallback;
    for (auto& [key, v] : j.items()) {
        if (key == "ref") {
            if (v.is_string())
                id = v.get<std::string>();
            else {
                Error(site.file, site.node, where + ".ref", "expected an id, got " + Describe(v));
                ok = false;
            }
        } else if (key == "component" && takesComponent) {
            if (!v.is_string()) {
                Error(site.file, site.node, where + ".component",
                      "expected a class name, got " + Describe(v));
                ok = false;
                // Skips the class lookup below, where get<std::string> would throw on a value that
                // is not a string.
                continue;
            }
            // This overwrites the fallback even when the lookup fails. The null is not taken for
            // "the object itself", because ok is then false and the method returns before using
            // it.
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
    // ids_ must be complete by now. It also holds the ids that ReadOverrides gives to objects
    // inside copies, and an id registered later would be reported as unknown.
    auto it = ids_.find(id);
    if (it == ids_.end()) {
        Error(site.file, site.node, where, "unknown id " + Quote(id));
        return false;
    }
    ref.node = it->second;
    ref.component = BlueprintRef::kObject;
    if (!named) return true;
    // A transform gets a marker of its own instead of an index, so the component list is not
    // searched for it.
    if (IsTransform(*named)) {
        ref.component = BlueprintRef::kTransform;
        return true;
    }
    // The component list cannot be searched for a meaningful answer here. The 0 is a placeholder,
    // not a match, and returning true avoids a second error for the same cause.
    if (info_[ref.node].broken) {
        ref.component = 0;  // its template failed, which is reported already
        return true;
    }
    const auto& components = bp_.ComponentsOf(ref.node);
    // The first component that is of the class or derives from it wins, so the order of the list
    // decides between several matches.
    for (size_t k = 0; k < components.size(); ++k)
        if (components[k].type->IsA(*named)) {
            ref.component = static_cast<int>(k);
            return true;
        }
    Error(site.file, site.node, where,
          "object " + Quote(id) + " has no " + named->name + " component");
    return false;
}

// Passes the field's class to Reference both as requirement and as fallback, so {"ref": id} alone
// finds a component of the declared class. For an object reference the class is null and a
// "component" key is refused as unknown.
bool SceneValidator::Run::RefValue(const json& j, const FieldType& t, BlueprintValue& out,
                                   const Site& site, const std::string& where, bool required) {
    if (j.is_null()) {
        // An optional null succeeds with out.ref left as it was constructed.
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

// Templates go through UseTemplate, which has its own cache and cycle check. Other assets are
// loaded here, and a file with bad contents is remembered in owner_.brokenAssets_.
bool SceneValidator::Run::AssetValue(const json& j, const FieldType& t, BlueprintValue& out,
                                     const Site& site, const std::string& where, bool required) {
    if (j.is_null()) {
        if (!required) return true;
        Error(site.file, site.node, where, "required reference is null");
        return false;
    }
    const std::string kind = t.assetKind;
    const bool isTemplate = kind == TemplateAsset::StaticKind;
    const char* key = isTemplate ? "template" : "asset";
    // The order matters: j is const, and operator[] on a const object must not be given an absent
    // key. The size test refuses extra keys.
    if (!j.is_object() || j.size() != 1 || !j.contains(key) || !j[key].is_string()) {
        Error(site.file, site.node, where,
              "expected " + t.typeName + " {\"" + key + "\": " + (isTemplate ? "name" : "path") +
                  "}, got " + (j.is_object() ? JsonExcerpt(j) : Describe(j)));
        return false;
    }
    const std::string name = j[key].get<std::string>();
    if (isTemplate) {
        auto asset = UseTemplate(name, site.file, site.node, where);
        out.asset = std::const_pointer_cast<TemplateAsset>(asset);
        return asset != nullptr;
    }
    // A broken asset file is its own problem, reported once at that file, not at every use.
    const std::string brokenKey = kind + '\n' + name;
    // A known failure is raised again with the stored file, place and text, without another load.
    if (auto broken = owner_.brokenAssets_.find(brokenKey); broken != owner_.brokenAssets_.end()) {
        Error(broken->second.file, -1, broken->second.where, broken->second.what);
        return false;
    }
    std::string error;
    AssetFailure failure = AssetFailure::kNone;
    out.asset = AssetDatabase::Instance().Load(owner_.root_, kind, name, error, &failure);
    if (out.asset) return true;
    // The file's contents are not to blame, so the error belongs to this reference. It is not
    // stored, and another use reports it at its own place.
    if (failure != AssetFailure::kContents) {
        Error(site.file, site.node, where, "unknown asset " + Quote(name) + ": " + error);
        return false;
    }
    std::string unused;
    const std::filesystem::path file =
        AssetDatabase::Instance().Resolve(owner_.root_, kind, name, unused);
    SceneValidator::BrokenAsset broken{file.lexically_relative(owner_.root_).generic_string(), "-",
                                       error};
    // "color: colour channels are 0..1, ...": the key the loader names goes in the key's place.
    if (size_t colon = error.find(": ");
        colon != std::string::npos && colon > 0 && error.find(' ') > colon) {
        // In "color: colour channels are 0..1" the colon is at 5 and the first space at 6, so
        // where becomes "color" and what the rest from 7. In "cannot read: x" a space comes before
        // the colon, and the message stays whole under "-".
        broken.where = error.substr(0, colon);
        broken.what = error.substr(colon + 2);
    }
    Error(broken.file, -1, broken.where, broken.what);
    // Stored last, because the move empties the strings that the Error call above reads.
    owner_.brokenAssets_.emplace(brokenKey, std::move(broken));
    return false;
}

}  // namespace platform
