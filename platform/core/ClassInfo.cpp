/*
 * Answers by-name look-ups over reflected class records and keeps the process-wide list of
 * registered ones. A single-result look-up on a class climbs the `base` chain from the most
 * derived record, so a derived member hides a base one of the same name. Records are held by
 * pointer and compared by address, which relies on one static record per class.
 */
#include "platform/core/ClassInfo.h"

#include <algorithm>

namespace platform {

const FieldInfo* RecordInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& f : c->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

// An overload with a parameter is passed over, so a derived `Play(int)` does not hide a base
// `Play()`.
const MethodInfo* ClassInfo::FindMethod(std::string_view methodName) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->methods)
            if (m.name == methodName && !m.param) return &m;
    return nullptr;
}

void ClassInfo::FindMethods(std::string_view methodName,
                            std::vector<const MethodInfo*>& out) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->methods)
            if (m.name == methodName) out.push_back(&m);
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

namespace {
// A local static is built on first use, so classes can register during static initialisation in
// whatever order the source files run.
std::vector<const ClassInfo*>& Classes() {
    static std::vector<const ClassInfo*> classes;
    return classes;
}
}  // namespace

void ClassRegistry::Add(const ClassInfo& info) {
    auto& classes = Classes();
    if (std::find(classes.begin(), classes.end(), &info) == classes.end()) classes.push_back(&info);
}

const ClassInfo* ClassRegistry::Find(std::string_view name) {
    for (const ClassInfo* c : Classes())
        if (c->name == name) return c;
    return nullptr;
}

// The span views the live vector, so a later Add may invalidate it.
std::span<const ClassInfo* const> ClassRegistry::All() {
    return Classes();
}

}  // namespace platform
