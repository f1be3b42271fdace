/*
 * Joins the reflected scene fields to an AudioPlayback that holds the live state. Awake copies the
 * fields into it, OnEnable may then start it, Update moves its clock and OnDisable rewinds it.
 * Awake has to come before OnEnable, since Play does nothing without a clip.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioDevice.h"
#include "platform/core/World.h"

namespace platform {

void AudioSource::Reflect(ClassBuilder<AudioSource>& b) {
    b.Field<&AudioSource::clip>("clip")
        .Field<&AudioSource::loop>("loop")
        .Field<&AudioSource::volume>("volume")
        .Range(0, 1)
        .Field<&AudioSource::playOnAwake>("playOnAwake")
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        .Method<&AudioSource::Stop>("Stop");
}
TB_REGISTER_CLASS(AudioSource)

AudioSource::AudioSource() : playback_(AudioDevice().CreateVoice()) {}

void AudioSource::Clip(std::shared_ptr<AudioClip> newClip) {
    clip = std::move(newClip);
    playback_.Clip(clip);
}

void AudioSource::Loop(bool value) {
    loop = value;
    playback_.Loop(value);
}

void AudioSource::Volume(float value) {
    playback_.Volume(value);
    // Reads the clamped value back, so setting 1.5 leaves the field at 1 too.
    volume = playback_.Volume();
}

void AudioSource::Awake() {
    playback_.Clip(clip);
    playback_.Loop(loop);
    playback_.Volume(volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake) playback_.Play();
}

void AudioSource::OnDisable() {
    playback_.Stop();
}

void AudioSource::Update() {
    playback_.Advance(Time::UnscaledDeltaTime());
}

}  // namespace platform
