// Field values of components, checked against the reflected type and compiled into the blueprint.
#include "platform/scene/SceneCheck.h"

#include <cfloat>
#include <climits>

#include "platform/json/JsonColor.h"
#include "platform/scene/JsonExcerpt.h"

namespace platform {

using scene_check::AsInteger;
using scene_check::Describe;
using scene_check::Quote;
using scene_check::ReadNumbers;

// Needs the finished node list and all ids, because references are resolved along the way. The
// JSON in info_[n].components and the components of node n run in parallel. Views start without
// such JSON and get their values from CompileOverrides.
void SceneValidator::Run::CompileValues() {
    for (size_t n = 0; n < bp_.nodes.size(); ++n) {
        for (size_t k = 0; k < info_[n].components.size(); ++k) {
            const Site site{info_[n].file, static_cast<int>(n)};
            CompileComponent(*info_[n].components[k], bp_.nodes[n].components[k], site);
        }
    }
    CompileOverrides();
}

// Fills a component whose type is already set, reporting every bad key instead of stopping at the
// first. Fields that fail to convert are left out of the blueprint.
void SceneValidator::Run::CompileComponent(const json& j, BlueprintComponent& out,
                                           const Site& site) {
    const ClassInfo& cls = *out.type;
    for (auto& [key, v] : j.items()) {
        if (key == "type") continue;
        const std::string where = cls.name + "." + key;
        // Handled before the field lookup because it sets the component's own flag, not one of the
        // class's fields.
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
        if (Value(v, *field->type, f.value, site, where, field->required)) {
            // Rules look at converted values, so they run only after success. Breaking one records
            // an error but does not keep the field out.
            CheckRules(*field, v, f.value, j, site, where);
            out.fields.push_back(std::move(f));
        }
    }
    // Walks up the base classes so that inherited required fields count too, while the message
    // names the component's own class. The test is for the key, so a field with a bad value is not
    // also called missing.
    for (const ClassInfo* c = &cls; c; c = c->base)
        for (const FieldInfo& f : c->fields)
            if (f.required && !j.contains(f.name))
                Error(site.file, site.node, cls.name + "." + f.name, "required field missing");
}

// Returns false so that a caller can report and fail in one statement, as OutOfRange does.
bool SceneValidator::Run::Mismatch(const json& j, const FieldType& t, const Site& site,
                                   const std::string& where) {
    Error(site.file, site.node, where, "expected " + t.typeName + ", got " + Describe(j));
    return false;
}

// Converts one JSON value by the kind of its type and calls itself for list elements. False means
// that an error has been reported. True means that out is filled, or that an optional reference
// was null and left as it was.
bool SceneValidator::Run::Value(const json& j, const FieldType& t, BlueprintValue& out,
                                const Site& site, const std::string& where, bool required) {
    // Set before any check, because SameValue later chooses the member to compare by the kind
    // stored in the element.
    out.kind = t.kind;
    switch (t.kind) {
        case FieldKind::Int: {
            long long v = 0;
            if (!AsInteger(j, v)) {
                // Tells the reasons for a refusal apart: a floating-point number gets the message
                // about fractions, any other number is out of range, and everything else is the
                // wrong type.
                if (j.is_number_float()) {
                    Error(site.file, site.node, where, "expected int, got a fractional number");
                    return false;
                }
                if (j.is_number()) return OutOfRange(j, "int", site, where);
                return Mismatch(j, t, site, where);
            }
            // Tested before narrowing: 3000000000 fits a long long but is above INT_MAX,
            // 2147483647.
            if (v < INT_MIN || v > INT_MAX) return OutOfRange(j, "int", site, where);
            out.i = static_cast<int>(v);
            return true;
        }
        case FieldKind::Float: {
            if (!j.is_number()) return Mismatch(j, t, site, where);
            const double d = j.get<double>();
            // Must precede the cast, because converting a double beyond the range of float is
            // undefined. 1e39 is refused, as FLT_MAX is about 3.4e38.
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
            // A quaternion is written as three angles, so it reads as many numbers as a Vector3.
            const size_t count = t.kind == FieldKind::Vector2 ? 2 : 3;
            // The zeros matter for a Vector2, which fills two places and leaves z at 0.
            float xyz[3] = {0, 0, 0};
            if (!ReadNumbers(j, count, count, xyz)) {
                Error(site.file, site.node, where,
                      "expected " + t.typeName + (count == 2 ? " [x, y]" : " [x, y, z]") +
                          (t.kind == FieldKind::Quaternion ? " in degrees" : "") + ", got " +
                          Describe(j));
                return false;
            }
            out.v = Vector3{xyz[0], xyz[1], xyz[2]};
            // Both forms are kept: the angles as written in v and the rotation made from them in
            // q.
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
            // Sized up front so that items[i] matches j[i], which CheckRules and CheckUnique rely
            // on.
            out.items.resize(j.size());
            bool ok = true;
            // Value stands before && ok, so the elements after a bad one are still checked and
            // reported.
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
    // Every case above returns, so this is reached only for a kind that the switch does not list.
    return Mismatch(j, t, site, where);
}

bool SceneValidator::Run::OutOfRange(const json& j, const char* type, const Site& site,
                                     const std::string& where) {
    Error(site.file, site.node, where, "value " + JsonExcerpt(j) + " is out of range for " + type);
    return false;
}

// Accepts a declared name or an integer, and both end up as a number in out.i. When the
// enumeration declares no names, any integer within int is accepted and a name is refused.
bool SceneValidator::Run::EnumValue(const json& j, const FieldType& t, BlueprintValue& out,
                                    const Site& site, const std::string& where) {
    std::string names;
    for (const auto& e : t.enumValues) names += (names.empty() ? "" : ", ") + std::string(e.name);
    if (j.is_string()) {
        for (const auto& e : t.enumValues)
            if (j.get<std::string>() == e.name) {
                out.i = e.value;
                return true;
            }
        Error(
            site.file, site.node, where,
            "unknown value " + Quote(j.get<std::string>()) +
                (names.empty() ? " (this enumeration takes numbers)" : " (one of " + names + ")"));
        return false;
    }
    long long v = 0;
    if (!AsInteger(j, v)) {
        Error(site.file, site.node, where,
              "expected an enumeration value (a name or an int), got " + Describe(j));
        return false;
    }
    // Tested on the long long, before the cast at the end could change the value.
    if (v < INT_MIN || v > INT_MAX) return OutOfRange(j, "an enumeration", site, where);
    // With names declared, a number must equal one of their values. If 1 and 2 are declared, 3 is
    // refused, even as a combination of the two.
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

// ReadJsonColor does the parsing and words the error itself, so the type's name is not needed
// here.
bool SceneValidator::Run::ColorValue(const json& j, const FieldType&, BlueprintValue& out,
                                     const Site& site, const std::string& where) {
    std::string why;
    if (ReadJsonColor(j, out.c, why)) return true;
    Error(site.file, site.node, where, why);
    return false;
}

// Works like CompileComponent for a nested object but also returns whether it succeeded, since one
// bad field makes the enclosing value fail. The place grows with each level: key "speed" in
// element 2 of "Door.items" is reported as "Door.items[2].speed".
bool SceneValidator::Run::RecordValue(const json& j, const FieldType& t, BlueprintValue& out,
                                      const Site& site, const std::string& where) {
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
        if (Value(v, *field->type, f.value, site, where + "." + key, field->required)) {
            // Passes this record as the owner, so an index rule looks for its list among the
            // record's own keys and not in the component around it. A broken rule leaves ok
            // unchanged.
            CheckRules(*field, v, f.value, j, site, where + "." + key);
            out.fields.push_back(std::move(f));
        } else {
            ok = false;
        }
    }
    // A record's fields are in one list, so there are no base classes to walk as there are for
    // components.
    for (const FieldInfo& f : record.fields)
        if (f.required && !j.contains(f.name)) {
            Error(site.file, site.node, where + "." + f.name, "required field missing");
            ok = false;
        }
    return ok;
}

}  // namespace platform
