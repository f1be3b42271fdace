/*
 * Registers a dialogue line's text, speaker type and clips by name for reflection.
 */
#include "gameplay/Dialogue.h"

namespace Halvo::Tillbrook::Core {

void Dialogue::Reflect(platform::RecordBuilder<Dialogue>& b) {
    b.Field<&Dialogue::text>("text")
        .Field<&Dialogue::voiceOverType>("voiceOverType")
        .Field<&Dialogue::VoiceOvers>("VoiceOvers");
}

}  // namespace Halvo::Tillbrook::Core
