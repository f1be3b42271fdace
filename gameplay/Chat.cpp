/*
 * Registers the typed chat's data; ChatHandler does the walking through its lines.
 */
#include "gameplay/Chat.h"

void Chat::Reflect(platform::ClassBuilder<Chat>& b) {
    b.Field<&Chat::Dialouges>("Dialouges").Field<&Chat::OnChatComplete>("OnChatComplete");
}
TB_REGISTER_CLASS(Chat)
