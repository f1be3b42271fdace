#pragma once
// One voiced dialogue line: its text (shown unchanged), who speaks it and its clips. An NPC
// line has one clip; a player line has one per voice-over variant (the stored PlayerType).

#include <memory>
#include <string>
#include <vector>

#include "gameplay/VoiceOverType.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Reflect.h"

namespace Halvo::Tillbrook::Core {

struct Dialogue {
    TB_RECORD(Dialogue)

    std::string text;
    VoiceOverType voiceOverType = VoiceOverType::Player;
    std::vector<std::shared_ptr<platform::AudioClip>> VoiceOvers;
};

}  // namespace Halvo::Tillbrook::Core
