#pragma once
// The one sound player: survives scene loads and owns the music, effect and voice sources.
// Callers name tracks and cues; volumes come from the stored Music and Sound settings at
// every play.

#include <memory>

#include "core/SoundCues.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class SoundHandler : public platform::Component {
    TB_CLASS(SoundHandler, platform::Component)

    static platform::Handle<SoundHandler> Instance;

    std::shared_ptr<platform::AudioClip> MainMusic;
    std::shared_ptr<platform::AudioClip> Gameplay;
    std::shared_ptr<platform::AudioClip> ButtonClick;
    std::shared_ptr<platform::AudioClip> SkinChange;
    std::shared_ptr<platform::AudioClip> Coin;
    std::shared_ptr<platform::AudioClip> Batch;
    std::shared_ptr<platform::AudioClip> Milk;
    std::shared_ptr<platform::AudioClip> Axe;
    std::shared_ptr<platform::AudioClip> Checkpoint;
    std::shared_ptr<platform::AudioClip> ReachPoint;
    std::shared_ptr<platform::AudioClip> LevelComplete;
    std::shared_ptr<platform::AudioClip> LevelFail;
    platform::Handle<platform::AudioSource> MainSource;
    platform::Handle<platform::AudioSource> ClipSource;
    platform::Handle<platform::AudioSource> VoiceOverSource;

    void Awake() override;

    // Restarts the track: the menu music at 0.5 x Music, the gameplay music at 0.25 x Music;
    // any other value replays the current clip at the current volume.
    void PlayMusic(Halvo::Tillbrook::Core::Music music);
    void PlayMusic(int music);
    // Puts the cue on the effect source (a value outside the cues keeps its clip) at the
    // Sound volume and plays it, cutting off the cue before.
    void PlayAudio(Halvo::Tillbrook::Core::Audio cue, bool loop);
    void PlayAudio(int cue);
    // Plays a dialogue line on the voice source at the Sound volume.
    void PlayVoiceOver(const std::shared_ptr<platform::AudioClip>& clip);

private:
    const std::shared_ptr<platform::AudioClip>* CueClip(Halvo::Tillbrook::Core::Audio cue) const;
};
