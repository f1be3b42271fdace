#pragma once
// The device side of audio. An AudioPlayback is the model of one source and the truth about
// its state; if it was given a voice, it tells the voice every change as it happens, so a
// device backend (SDL2_mixer for the window, HeadlessAudioBackend for tests and the bot) only
// mirrors it. Voices never call back into the model; they answer Finished() when asked.
// Main thread only. A backend must outlive the voices it created.

#include <memory>

namespace platform {

class AudioClip;

// One source on the device. All calls come from AudioPlayback, on the main thread.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;

    // Play() with a clip: start `clip` from its beginning, replacing whatever this voice
    // was playing or had paused. `volume` is 0..1; 0 plays silently.
    virtual void OnPlay(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) = 0;
    // Pause() of a playing, unpaused source: hold the position.
    virtual void OnPause() = 0;
    // UnPause() of a paused source: go on from the held position.
    virtual void OnUnPause() = 0;
    // Stop(), a clip change while playing or paused, and the model reaching the end of a
    // non-looping clip (the device may have stopped on its own already): silence the voice.
    virtual void OnStop() = 0;
    // The volume changed (already clamped to 0..1), playing or not.
    virtual void OnVolume(float volume) = 0;
    // The loop flag changed, playing or not. A device that cannot change a playing voice's
    // looping may keep the old flag until the next OnPlay: the model still ends the play
    // (OnStop) at the end of a clip no longer looping, and a device that stops early is
    // caught by Finished().
    virtual void OnLoop(bool loop) = 0;
    // Asked once per Advance while the model is playing and unpaused: true when the device
    // has finished the clip earlier than the model's clock (a late or skipped device). The
    // model then stops as at the clip's natural end.
    virtual bool Finished() = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // A voice for one new source. Called when the source is created; never per frame.
    virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;
};

}  // namespace platform
