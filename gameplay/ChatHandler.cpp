/*
 * Drives one text line from two sources that share a single index. A typed chat moves on when
 * ContinueChat is called and ends in its completion events. A voiced line picks a clip, plays it
 * and starts a routine that waits for the clip's length, clears the text and asks AnimHandler for
 * its next step. The voiced dialogue's next line needs another DeliverDialogue call, which this
 * code makes only for the first.
 */
#include "gameplay/ChatHandler.h"

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/GameManager.h"
#include "platform/core/SingleInstance.h"

using Halvo::Tillbrook::Core::Dialogue;
using Halvo::Tillbrook::Core::VoiceOverType;

platform::Handle<ChatHandler> ChatHandler::Instance;

void ChatHandler::Reflect(platform::ClassBuilder<ChatHandler>& b) {
    b.Field<&ChatHandler::ChatText>("ChatText")
        .Field<&ChatHandler::chat>("chat")
        .Field<&ChatHandler::chatVoiceOver>("chatVoiceOver")
        .Field<&ChatHandler::index>("index")
        .Field<&ChatHandler::currentVoiceOver>("currentVoiceOver")
        .Method<&ChatHandler::StartChat>("StartChat")
        .Method<&ChatHandler::ContinueChat>("ContinueChat")
        .Method<&ChatHandler::StartChatVoiceOver>("StartChatVoiceOver")
        .Method<&ChatHandler::DeliverDialogue>("DeliverDialogue");
}
TB_REGISTER_CLASS(ChatHandler)

void ChatHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void ChatHandler::StartChat(Chat* newChat) {
    chat = newChat;
    index = 0;
    WriteDialouge(newChat);
}

void ChatHandler::WriteDialouge(Chat* typedChat) {
    Typer* typer = ChatText.Get();
    if (!typedChat || !typer) return;
    // An empty chat types nothing at its start; its completion events wait for the first
    // ContinueChat.
    if (index < 0 || index >= static_cast<int>(typedChat->Dialouges.size())) return;
    typer->TypeText(typedChat->Dialouges[static_cast<size_t>(index)]);
}

void ChatHandler::ContinueChat() {
    Chat* typedChat = chat.Get();
    if (!typedChat) return;
    // With two lines, the first call goes from 0 to 1 and types the second; the next reaches 2 and
    // runs the completion events.
    ++index;
    if (index < static_cast<int>(typedChat->Dialouges.size())) {
        WriteDialouge(typedChat);
        return;
    }
    // The last line stays on screen; the completion events decide what happens to it.
    if (GameManager* manager = GameManager::Instance.Get())
        manager->InvokeEvents(typedChat->OnChatComplete);
}

void ChatHandler::StartChatVoiceOver(ChatVoiceOver* newChatVoiceOver) {
    chatVoiceOver = newChatVoiceOver;
    // DeliverDialogue increments before it reads, so -1 makes the first line index 0.
    index = -1;
    DeliverDialogue();
}

void ChatHandler::DeliverDialogue() {
    ChatVoiceOver* voiced = chatVoiceOver.Get();
    if (!voiced) return;
    ++index;
    // Returns before any routine starts, so a call past the end does not advance the animation
    // sequence.
    if (index >= static_cast<int>(voiced->dialogues.size())) return;
    const Dialogue& line = voiced->dialogues[static_cast<size_t>(index)];

    if (Typer* typer = ChatText.Get()) typer->ShowText(line.text);

    // A player line has one clip per voice-over variant; any other kind keeps the last clip.
    int clipIndex = 0;
    // Stays true only for the kinds that pick a clip. For the others currentVoiceOver is
    // untouched, so an earlier clip plays again and sets the waiting time.
    bool choose = true;
    switch (line.voiceOverType) {
        case VoiceOverType::NPC:
            clipIndex = 0;
            break;
        case VoiceOverType::Player:
            clipIndex = StaticVariables::PlayerType();
            break;
        default:
            choose = false;
            break;
    }
    // A variant without a clip gives null, not the previous clip: variant 2 with two clips fails 2
    // < 2.
    if (choose)
        currentVoiceOver = clipIndex >= 0 && clipIndex < static_cast<int>(line.VoiceOvers.size())
                               ? line.VoiceOvers[static_cast<size_t>(clipIndex)]
                               : nullptr;

    if (SoundHandler* sound = SoundHandler::Instance.Get()) {
        if (currentVoiceOver) sound->PlayVoiceOver(currentVoiceOver);
    }
    // Without a clip the line ends at the next frame instead of holding the sequence forever.
    const float length = currentVoiceOver ? static_cast<float>(currentVoiceOver->Length()) : 0.0f;
    // The wait follows the clip's length even when there is no SoundHandler to play it.
    StartRoutine(ClearText(length));
}

platform::Routine ChatHandler::ClearText(float time) {
    const platform::WaitForSeconds wait(time);
    co_await wait;
    if (Typer* typer = ChatText.Get()) typer->ClearText();
    // Comes after the clearing, so text shown by the next step is not wiped by this line's end.
    if (AnimHandler* sequencer = AnimHandler::Instance.Get()) sequencer->DoAnimWork();
}
