/*
 * Gives AdEvent values their text names, from one table that serves both the reflection list and
 * the lookup by value.
 */
#include "plugins/ads/models/AdEvent.h"

#include <iterator>

namespace Halvo::AdPlugin::Models {

namespace {
// Entries stand in enum order without gaps, because AdEventName indexes by value: 14 gives
// LevelComplete, while 18 is past the end and gives an empty name.
constexpr platform::EnumValue kNames[] = {
    {"GameStart", 0},       {"PlayBtn", 1},     {"SettingBtn", 2},     {"Exit", 3},
    {"ModeSelect", 4},      {"LevelSelect", 5}, {"ItemSelect", 6},     {"VehicleSelect", 7},
    {"CharacterSelect", 8}, {"TeamSelect", 9},  {"Pause", 10},         {"Home", 11},
    {"Next", 12},           {"Retry", 13},      {"LevelComplete", 14}, {"LevelFail", 15},
    {"Gameplay", 16},       {"Rewarded", 17},
};
}  // namespace

std::span<const platform::EnumValue> EnumNames(AdEvent) {
    return kNames;
}

std::string_view AdEventName(AdEvent adEvent) {
    const int v = static_cast<int>(adEvent);
    if (v < 0 || v >= static_cast<int>(std::size(kNames))) return {};
    return kNames[v].name;
}

}  // namespace Halvo::AdPlugin::Models
