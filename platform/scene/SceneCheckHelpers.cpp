/*
 * Turns JSON values into checked numbers or into words for errors, and keeps the per-thread list
 * of templates under check. The readers report nothing themselves: they return false, and callers
 * such as ReadObject write the error with Describe and Quote.
 */
#include "platform/scene/SceneCheckHelpers.h"

#include <cfloat>
#include <climits>

#include "platform/core/Transform.h"

namespace platform::scene_check {

// Returns the live list, so callers change what later checks on the same thread will see.
std::vector<std::pair<std::string, std::string>>& TemplateStack() {
    thread_local std::vector<std::pair<std::string, std::string>> stack;
    return stack;
}

std::string Quote(std::string_view s) {
    // Appended rather than `"\"" + std::string(s) + "\""`, which is the same text but which
    // g++ 12 at -O3 misreads as an overlapping copy (-Wrestrict) when it stands alone here.
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '"';
    quoted += s;
    quoted += '"';
    return quoted;
}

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

// Unsigned must be tested first, because is_number_integer is true for unsigned values too.
// 9223372036854775808, one above LLONG_MAX, is refused instead of turning negative. 3.0 is a float
// in JSON and is refused as well.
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

// `out` needs room for `maxCount` floats and may be partly written on false. The range is tested
// as double, before the cast: 1e39 is refused.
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

// Compares addresses, which relies on one ClassInfo per class.
bool IsTransform(const ClassInfo& c) {
    return &c == &ClassInfoOf<Transform>();
}

}  // namespace platform::scene_check
