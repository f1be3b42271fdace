/*
 * Plays music, effects and dialogue through three separate sources, so starting one kind leaves
 * the other two alone. Each play call looks up its source, does nothing if the handle is empty,
 * then sets clip and volume before starting playback. Callers reach the player through the shared
 * Instance handle, which Awake registers. The int overloads cast to the enums and forward, so both
 * forms end in the same code.
 */
#include "core/SoundHandler.h"

#include "core/StaticVariables.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"

using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::Music;

platform::Handle<SoundHandler> SoundHandler::Instance;

// Registers fields and methods by name. PlayMusic and PlayAudio are overloaded, so the casts
// select the int versions; the enum versions are not registered.
void SoundHandler::Reflect(platform::ClassBuilder<SoundHandler>& b) {
    b.Field<&SoundHandler::MainMusic>("MainMusic")
        .Field<&SoundHandler::Gameplay>("Gameplay")
        .Field<&SoundHandler::ButtonClick>("ButtonClick")
        .Field<&SoundHandler::SkinChange>("SkinChange")
        .Field<&SoundHandler::Coin>("Coin")
        .Field<&SoundHandler::Batch>("Batch")
        .Field<&SoundHandler::Milk>("Milk")
        .Field<&SoundHandler::Axe>("Axe")
        .Field<&SoundHandler::Checkpoint>("Checkpoint")
        .Field<&SoundHandler::ReachPoint>("ReachPoint")
        .Field<&SoundHandler::LevelComplete>("LevelComplete")
        .Field<&SoundHandler::LevelFail>("LevelFail")
        .Field<&SoundHandler::MainSource>("MainSource", platform::FieldFlag::Required)
        .Field<&SoundHandler::ClipSource>("ClipSource", platform::FieldFlag::Required)
        .Field<&SoundHandler::VoiceOverSource>("VoiceOverSource", platform::FieldFlag::Required)
        .Method<static_cast<void (SoundHandler::*)(int)>(&SoundHandler::PlayMusic)>("PlayMusic")
        .Method<static_cast<void (SoundHandler::*)(int)>(&SoundHandler::PlayAudio)>("PlayAudio")
        .Method<&SoundHandler::PlayVoiceOver>("PlayVoiceOver");
}
TB_REGISTER_CLASS(SoundHandler)

void SoundHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    GetWorld().DontDestroyOnLoad(&GameObject());
}

void SoundHandler::PlayMusic(Music music) {
    platform::AudioSource* source = MainSource.Get();
    if (!source) return;
    switch (music) {
        case Music::MainMenu:
            source->Clip(MainMusic);
            // A Music setting of 0.8 plays the menu track at 0.4 and, in the case below, the
            // gameplay track at 0.2.
            source->Volume(StaticVariables::Music() * 0.5f);
            break;
        case Music::Gameplay:
            source->Clip(Gameplay);
            source->Volume(StaticVariables::Music() * 0.25f);
            break;
    }
    source->Play();
}

void SoundHandler::PlayMusic(int music) {
    PlayMusic(static_cast<Music>(music));
}

// Returns a pointer to the member so that null can mean "no such cue", which differs from a known
// cue whose clip is empty; PlayAudio still assigns the latter.
const std::shared_ptr<platform::AudioClip>* SoundHandler::CueClip(Audio cue) const {
    switch (cue) {
        case Audio::Button:
            return &ButtonClick;
        case Audio::Coin:
            return &Coin;
        case Audio::Batch:
            return &Batch;
        case Audio::Milk:
            return &Milk;
        case Audio::Axe:
            return &Axe;
        case Audio::SkinChange:
            return &SkinChange;
        case Audio::Checkpoint:
            return &Checkpoint;
        case Audio::ReachPoint:
            return &ReachPoint;
    }
    return nullptr;
}

void SoundHandler::PlayAudio(Audio cue, bool loop) {
    platform::AudioSource* source = ClipSource.Get();
    if (!source) return;
    if (const auto* clip = CueClip(cue)) source->Clip(*clip);
    // Set on every play, so a looping cue does not leave the next one looping on the shared
    // source.
    source->Loop(loop);
    source->Volume(StaticVariables::Sound());
    source->Play();
}

// Cues requested by number never loop.
void SoundHandler::PlayAudio(int cue) {
    PlayAudio(static_cast<Audio>(cue), false);
}

// The clip is assigned without a test, so an empty pointer replaces the previous line instead of
// replaying it.
void SoundHandler::PlayVoiceOver(const std::shared_ptr<platform::AudioClip>& clip) {
    platform::AudioSource* source = VoiceOverSource.Get();
    if (!source) return;
    source->Volume(StaticVariables::Sound());
    source->Clip(clip);
    source->Play();
}
