#pragma once
// A typed chat: lines the chat line types out one by one, and the events run after the last.

#include <string>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class Chat : public platform::Component {
    TB_CLASS(Chat, platform::Component)

    std::vector<std::string> Dialouges;  // the lines, in order
    std::vector<GameplayEvent> OnChatComplete;
};
