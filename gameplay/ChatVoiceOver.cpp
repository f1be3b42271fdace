/*
 * Registers the voiced dialogue's lines, which ChatHandler shows and voices.
 */
#include "gameplay/ChatVoiceOver.h"

void ChatVoiceOver::Reflect(platform::ClassBuilder<ChatVoiceOver>& b) {
    b.Field<&ChatVoiceOver::dialogues>("dialogues");
}
TB_REGISTER_CLASS(ChatVoiceOver)
