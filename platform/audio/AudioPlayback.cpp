/*
 * Runs a small play state machine whose own clock, moved by Advance, decides when a clip ends. The
 * voice, when there is one, hears of a change after the fields are updated. Stops and ends both go
 * through Halt, so state and device reset together.
 */
#include "platform/audio/AudioPlayback.h"

#include <algorithm>
#include <cmath>

namespace platform {

AudioPlayback::AudioPlayback(std::unique_ptr<AudioVoice> voice) : voice_(std::move(voice)) {}

void AudioPlayback::Clip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioPlayback::Loop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (voice_) voice_->OnLoop(loop_);
}

void AudioPlayback::Volume(float volume) {
    // std::clamp would let NaN through, so it is caught first.
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (volume == volume_) return;
    volume_ = volume;
    if (voice_) voice_->OnVolume(volume_);
}

void AudioPlayback::Play() {
    if (!clip_) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    if (voice_) voice_->OnPlay(clip_, loop_, volume_);
}

void AudioPlayback::Pause() {
    if (!IsPlaying()) return;
    paused_ = true;
    if (voice_) voice_->OnPause();
}

void AudioPlayback::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (voice_) voice_->OnUnPause();
}

void AudioPlayback::Stop() {
    if (!playing_) return;
    Halt();
}

void AudioPlayback::Advance(double seconds) {
    if (!IsPlaying() || !(seconds > 0.0) || !std::isfinite(seconds)) return;

    const double length = clip_->Length();
    time_ += seconds;
    if (time_ + kEndTolerance >= length) {
        if (!loop_) {
            Halt();
            return;
        }
        // One fmod covers any number of wraps in a long step.
        time_ = std::fmod(time_, length);
        // A remainder within the tolerance of the length would already count as the end, so it
        // becomes 0. A looping 1 s clip at 0.9 stepped by 2.5 goes from 3.4 to 0.4.
        if (time_ + kEndTolerance >= length) time_ = 0.0;
    }
    // The device may have run out before our clock did (a stalled or skipped mixer).
    if (voice_ && voice_->Finished()) Halt();
}

void AudioPlayback::Halt() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    if (voice_) voice_->OnStop();
}

}  // namespace platform
