#pragma once
// A voiced dialogue: lines shown at once with their voice-over clips.

#include <vector>

#include "gameplay/Dialogue.h"
#include "platform/core/Component.h"

class ChatVoiceOver : public platform::Component {
    TB_CLASS(ChatVoiceOver, platform::Component)

    std::vector<Halvo::Tillbrook::Core::Dialogue> dialogues;
};
