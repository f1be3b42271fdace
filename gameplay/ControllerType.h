#pragma once
// What the player controls now.

#include <span>

#include "platform/core/ClassInfo.h"

namespace Halvo::Tillbrook::Core {

enum class ControllerType : int { ThirdPerson = 0, Car = 1, Horse = 2 };

std::span<const platform::EnumValue> EnumNames(ControllerType);

}  // namespace Halvo::Tillbrook::Core
