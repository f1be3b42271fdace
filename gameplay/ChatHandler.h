#pragma once
// The dialogue runner: drives the one chat line at the bottom of the screen, either as a
// typed chat (lines typed out in upper case, the next one on request) or as a voiced
// dialogue (a line shown with its clip; when the clip has played the line is cleared and the
// running animation sequence moves on). One of the two is current at a time.

#include <memory>

#include "gameplay/Chat.h"
#include "gameplay/ChatVoiceOver.h"
#include "gameplay/Typer.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

class ChatHandler : public platform::Component {
    TB_CLASS(ChatHandler, platform::Component)

    static platform::Handle<ChatHandler> Instance;

    platform::Handle<Typer> ChatText;  // the typewriter on the chat line
    platform::Handle<Chat> chat;
    platform::Handle<ChatVoiceOver> chatVoiceOver;
    int index = 0;  // the line shown now, in whichever of the two runs
    std::shared_ptr<platform::AudioClip> currentVoiceOver;

    void Awake() override;

    // Starts a typed chat at its first line.
    void StartChat(Chat* newChat);
    // Types the next line, or runs the chat's completion events after the last (each call).
    void ContinueChat();
    // Starts a voiced dialogue at its first line.
    void StartChatVoiceOver(ChatVoiceOver* newChatVoiceOver);
    // Shows and voices the next line; past the last line it changes nothing.
    void DeliverDialogue();

private:
    void WriteDialouge(Chat* typedChat);
    // Waits out a voiced line, then clears the chat line and advances the animation sequence.
    platform::Routine ClearText(float time);
};
