// Callback lists: each call's target, its method by name and the argument for the overload.
#include "platform/scene/SceneCheck.h"

#include <utility>

#include "platform/core/SceneObject.h"

namespace platform {

using scene_check::Describe;
using scene_check::Quote;

// A bad call does not stop the loop, so one check reports the problems of all calls in the list.
// The calls that compiled are still added to `out` when the result is false. An empty list gives
// true and no calls.
bool SceneValidator::Run::CallbackValue(const json& j, const FieldType& t, BlueprintValue& out,
                                        const Site& site, const std::string& where) {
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

// Works in a fixed order: keys, target, method, argument. The target's class decides which methods
// exist, and those decide which argument types are possible. On false, `call` may be half filled
// (the target is set first), and CallbackValue then drops it.
bool SceneValidator::Run::Call(const json& j, BlueprintCall& call, const Site& site,
                               const std::string& where) {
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
        Error(site.file, site.node, where + ".method",
              method == j.end() ? "missing" : "expected a method name, got " + Describe(*method));
        ok = false;
    }
    // The key checks above collect their errors before giving up together here. Everything below
    // dereferences `target` and `method`, so it must not run when either was missing or of the
    // wrong kind.
    if (!ok) return false;
    const ClassInfo* cls = nullptr;
    if (!Reference(*target, nullptr, nullptr, true, call.target, cls, site, where + ".target",
                   "a target {\"ref\": id(, \"component\": type)}"))
        return false;
    // A target that names no component leaves `cls` null, and the method is then looked up on the
    // object itself.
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
        // Getting here means that no candidate was without a parameter, so
        // `candidates.front()->param` is not null.
        Error(site.file, site.node, where + ".arg",
              "missing: " + on.name + "." + name + " takes " + candidates.front()->param->typeName);
        return false;
    }
    std::vector<const MethodInfo*> taking;
    for (const MethodInfo* m : candidates)
        if (m->param) taking.push_back(m);
    if (taking.empty()) {
        Error(site.file, site.node, where + ".arg", on.name + "." + name + " takes no argument");
        return false;
    }
    // With a single possible parameter type, the value is checked with errors going to the normal
    // sink, so the author reads the exact reason instead of the general "no ... takes" line below.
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
            // For the argument 3 and overloads taking float and int, in that order, pass 0 skips
            // float and tries int. If no other overload fits, pass 1 tries float as well. An
            // argument of 2.5 is no integer, so pass 0 tries all overloads in order.
            if (pass == 0 && arg->is_number_integer() && m->param->kind == FieldKind::Float)
                continue;
            std::vector<Pending> scratch;
            // Trying an overload may report errors, and these must not count if another one fits:
            // CheckScene and CheckTemplate fail on any entry in `errors_`. They go to `scratch`
            // instead, and `sink_` is put back before the result is looked at.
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
    for (const MethodInfo* m : taking) types += (types.empty() ? "" : ", ") + m->param->typeName;
    Error(site.file, site.node, where + ".arg",
          "no " + on.name + "." + name + " takes " + Describe(*arg) + " (they take " + types + ")");
    return false;
}

}  // namespace platform
