#pragma once
// What callers name when they ask the sound player for something: two music tracks and
// eight effect cues. Neither has a value 0.

#include <span>

#include "platform/core/ClassInfo.h"

namespace Halvo::Tillbrook::Core {

enum class Music : int { MainMenu = 1, Gameplay = 2 };

enum class Audio : int {
    Button = 1,
    Coin = 2,
    Batch = 3,
    Milk = 4,
    Axe = 5,
    SkinChange = 6,
    Checkpoint = 7,
    ReachPoint = 8,
};

std::span<const platform::EnumValue> EnumNames(Music);
std::span<const platform::EnumValue> EnumNames(Audio);

}  // namespace Halvo::Tillbrook::Core
