#pragma once
// The state of one audio source (the game's music, effect and voice sources), kept without
// any device: which clip, loop, volume, whether it plays, is paused, and how far into the
// clip it is. The owner moves its clock with Advance once per frame, passing the frame's real
// (unscaled) time, so a paused game (time scale 0) does not hold the music; nothing here
// reads a clock. With a voice (AudioBackend::CreateVoice), every change is mirrored on the
// device as it happens; without one the source is silent but behaves the same.
//
// States: stopped (time 0) -> Play -> playing -> Pause -> paused -> UnPause -> playing;
// Stop, a clip change, or the end of a non-looping clip -> stopped. IsPlaying() is false while
// paused: callers ask it to decide whether to start a track.
// Costs: every call is O(1) and allocates nothing (the voice may, on Play).

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

namespace platform {

class AudioPlayback {
public:
    // Time within this of the clip's length counts as the end, so a clip of 1 s ends on
    // the 60th step of 1/60 s despite rounding.
    static constexpr double kEndTolerance = 1e-9;

    explicit AudioPlayback(std::unique_ptr<AudioVoice> voice = nullptr);

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Setting a different clip (or none) stops a playing or paused source; set, then Play.
    void Clip(std::shared_ptr<const AudioClip> clip);
    bool Loop() const { return loop_; }
    void Loop(bool loop);
    float Volume() const { return volume_; }
    // Clamped to 0..1 (NaN reads as 0). Volume 0 still plays, silently, and advances.
    void Volume(float volume);

    // True from Play until Stop or the clip's end, except while paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    // True between Pause and UnPause (or Play, Stop) of a started play.
    bool IsPaused() const { return paused_; }
    // Seconds into the clip, 0 <= Time < clip length; 0 when stopped.
    double Time() const { return time_; }

    // Starts the clip from 0, also when playing or paused. Without a clip: does nothing.
    void Play();
    // Holds the time. Does nothing unless playing.
    void Pause();
    // Goes on from the held time. Does nothing unless paused.
    void UnPause();
    // Stops and rewinds to 0; a stopped source stays as it is.
    void Stop();

    // Moves the time by `seconds` (real frame time) while playing: a non-looping clip that
    // reaches its length stops (IsPlaying false, time 0); a looping clip wraps, as often as
    // the step covers. Steps that are <= 0 or not finite do nothing.
    void Advance(double seconds);

    // The device voice, if any (tests reach the headless one's log through it).
    AudioVoice* Voice() const { return voice_.get(); }

private:
    void Halt();

    std::unique_ptr<AudioVoice> voice_;
    std::shared_ptr<const AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool playing_ = false;  // a play was started and has not stopped or ended
    bool paused_ = false;
    double time_ = 0.0;
};

}  // namespace platform
