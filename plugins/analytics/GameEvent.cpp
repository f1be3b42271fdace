/*
 * Maps analytics events to their names through one constant table, which also serves as the
 * enumeration's name list.
 */
#include "plugins/analytics/GameEvent.h"

namespace Halvo::AnalyticPlugin {

namespace {
// GameEventName uses the value as an index, so entry i must carry value i, in the enum's order:
// AdShown is 22 and sits at index 22.
constexpr platform::EnumValue kNames[] = {
    {"GameStart", 0},         {"PlayBtn", 1},        {"RateUsBtn", 2},      {"MoreGamesBtn", 3},
    {"PrivacyBtn", 4},        {"SettingsBtn", 5},    {"ExitBtn", 6},        {"ModeSelect", 7},
    {"LevelSelect", 8},       {"ItemSelect", 9},     {"VehicleSelect", 10}, {"CharacterSelect", 11},
    {"TeamMemberSelect", 12}, {"PauseBtn", 13},      {"HomeBtn", 14},       {"ResumeBtn", 15},
    {"RetryBtn", 16},         {"NextBtn", 17},       {"LevelPlay", 18},     {"LevelComplete", 19},
    {"LevelFail", 20},        {"WatchVideoBtn", 21}, {"AdShown", 22},       {"RewardedAdShown", 23},
};
}  // namespace

// The argument is unused; its type alone selects this overload.
std::span<const platform::EnumValue> EnumNames(GameEvent) {
    return kNames;
}

std::string_view GameEventName(GameEvent gameEvent) {
    const int v = static_cast<int>(gameEvent);
    // The table has 24 entries, so a cast value of -1 or 24 gives an empty name instead of reading
    // outside it.
    if (v < 0 || v >= static_cast<int>(std::size(kNames))) return {};
    return kNames[v].name;
}

}  // namespace Halvo::AnalyticPlugin
