/*
 * Maps axes and keys to their names and back through two constant tables. Name to code is a linear
 * search; code to name indexes the table directly, so row n has to describe value n.
 */
#include "platform/input/InputCodes.h"

namespace platform {

namespace {

constexpr EnumValue kAxisNames[] = {{"Throttle", 0}, {"Steer", 1}, {"Brake", 2},
                                    {"WalkX", 3},    {"WalkY", 4}, {"LookX", 5}};
// Catches a missing or surplus row, but not rows out of order.
static_assert(std::size(kAxisNames) == kInputAxisCount);

constexpr EnumValue kKeyNames[] = {
    {"Escape", 0},     {"Space", 1},      {"Return", 2},      {"LeftShift", 3}, {"W", 4},
    {"A", 5},          {"S", 6},          {"D", 7},           {"E", 8},         {"UpArrow", 9},
    {"DownArrow", 10}, {"LeftArrow", 11}, {"RightArrow", 12},
};
static_assert(std::size(kKeyNames) == kKeyCodeCount);

// Matching is exact, case included: "steer" finds nothing and gives nullopt.
std::optional<int> Lookup(std::span<const EnumValue> names, std::string_view name) {
    for (const EnumValue& v : names)
        if (name == v.name) return v.value;
    return std::nullopt;
}

}  // namespace

std::span<const EnumValue> EnumNames(InputAxis) {
    return kAxisNames;
}

std::span<const EnumValue> EnumNames(KeyCode) {
    return kKeyNames;
}

std::optional<InputAxis> InputAxisFromName(std::string_view name) {
    if (auto v = Lookup(kAxisNames, name)) return static_cast<InputAxis>(*v);
    return std::nullopt;
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    if (auto v = Lookup(kKeyNames, name)) return static_cast<KeyCode>(*v);
    return std::nullopt;
}

// There is no range check: the axis has to be one of the enumerators.
std::string_view NameOf(InputAxis axis) {
    return kAxisNames[static_cast<int>(axis)].name;
}

std::string_view NameOf(KeyCode key) {
    return kKeyNames[static_cast<int>(key)].name;
}

}  // namespace platform
