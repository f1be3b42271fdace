#pragma once
// Who speaks a voiced dialogue line.

#include <span>

#include "platform/core/ClassInfo.h"

namespace Halvo::Tillbrook::Core {

enum class VoiceOverType : int { Player = 0, NPC = 1 };

std::span<const platform::EnumValue> EnumNames(VoiceOverType);

}  // namespace Halvo::Tillbrook::Core
