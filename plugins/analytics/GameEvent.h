#pragma once
// The analytics event kinds. The logged name of an event is its value's name, followed by
// its parameters joined with "_".

#include <span>
#include <string_view>

#include "platform/core/ClassInfo.h"

namespace Halvo::AnalyticPlugin {

enum class GameEvent : int {
    GameStart,
    PlayBtn,
    RateUsBtn,
    MoreGamesBtn,
    PrivacyBtn,
    SettingsBtn,
    ExitBtn,
    ModeSelect,
    LevelSelect,
    ItemSelect,
    VehicleSelect,
    CharacterSelect,
    TeamMemberSelect,
    PauseBtn,
    HomeBtn,
    ResumeBtn,
    RetryBtn,
    NextBtn,
    LevelPlay,
    LevelComplete,
    LevelFail,
    WatchVideoBtn,
    AdShown,
    RewardedAdShown,
};

std::span<const platform::EnumValue> EnumNames(GameEvent);
// The value's name; empty for a value outside the enumeration.
std::string_view GameEventName(GameEvent gameEvent);

}  // namespace Halvo::AnalyticPlugin
