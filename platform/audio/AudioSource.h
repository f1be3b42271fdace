#pragma once
// A component that plays one clip at a time: the scene sets its clip, loop, volume and
// whether it plays when enabled. Play time follows real frame time, so the time scale
// does not hold it; a clip that does not loop ends and IsPlaying turns false. Deactivating
// the object stops it.

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSource : public Component {
    TB_CLASS(AudioSource, Component)

    AudioSource();

    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    void Clip(std::shared_ptr<AudioClip> newClip);
    bool Loop() const { return playback_.Loop(); }
    void Loop(bool value);
    float Volume() const { return playback_.Volume(); }
    void Volume(float value);

    void Play() { playback_.Play(); }
    void Pause() { playback_.Pause(); }
    void UnPause() { playback_.UnPause(); }
    void Stop() { playback_.Stop(); }
    bool IsPlaying() const { return playback_.IsPlaying(); }
    double PlayTime() const { return playback_.Time(); }
    const AudioPlayback& Playback() const { return playback_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Scene fields, applied on Awake.
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool playOnAwake = false;

private:
    AudioPlayback playback_;
};

}  // namespace platform
