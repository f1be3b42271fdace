#pragma once
// The placements the game names when it asks for an interstitial. The configuration finds a
// placement by the value's name, never by its number.

#include <span>
#include <string_view>

#include "platform/core/ClassInfo.h"

namespace Halvo::AdPlugin::Models {

enum class AdEvent : int {
    GameStart,
    PlayBtn,
    SettingBtn,
    Exit,
    ModeSelect,
    LevelSelect,
    ItemSelect,
    VehicleSelect,
    CharacterSelect,
    TeamSelect,
    Pause,
    Home,
    Next,
    Retry,
    LevelComplete,
    LevelFail,
    Gameplay,
    Rewarded,
};

std::span<const platform::EnumValue> EnumNames(AdEvent);
// The value's name; empty for a value outside the enumeration.
std::string_view AdEventName(AdEvent adEvent);

}  // namespace Halvo::AdPlugin::Models
