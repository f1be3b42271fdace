#pragma once
// Small helpers the pieces of the scene check share: the words errors use for JSON values,
// the readers of integers and number lists, and the templates being checked on this thread.
// Internal to platform/scene; nothing outside SceneValidator uses them.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class ClassInfo;

namespace scene_check {

// Ordered, so that errors come in the order of the file.
using json = nlohmann::ordered_json;

// Templates being checked on this thread, outermost first: (package, name). A template that
// uses itself, directly or through others, is found here instead of recursing for ever.
std::vector<std::pair<std::string, std::string>>& TemplateStack();

// The text in double quotes, as errors quote names.
std::string Quote(std::string_view s);
// What a JSON value is, in the words the errors use.
std::string Describe(const json& j);
// The JSON integer as a 64-bit value; false for non-integers and values beyond 64 bits.
bool AsInteger(const json& j, long long& out);
// A list of minCount..maxCount numbers within float range into `out`; false otherwise.
bool ReadNumbers(const json& j, size_t minCount, size_t maxCount, float* out);
// Whether the class is Transform, which every object has and scene data never adds.
bool IsTransform(const ClassInfo& c);

}  // namespace scene_check
}  // namespace platform
