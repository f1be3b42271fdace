/*
 * Gives the speaker kinds' names and values from a static table, so the returned span stays valid.
 */
#include "gameplay/VoiceOverType.h"

namespace Halvo::Tillbrook::Core {

std::span<const platform::EnumValue> EnumNames(VoiceOverType) {
    static constexpr platform::EnumValue names[] = {
        {"Player", static_cast<int>(VoiceOverType::Player)},
        {"NPC", static_cast<int>(VoiceOverType::NPC)},
    };
    return names;
}

}  // namespace Halvo::Tillbrook::Core
