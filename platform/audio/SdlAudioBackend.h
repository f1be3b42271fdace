#pragma once
// The window run's audio backend on SDL2_mixer: every source is one mixer channel. Clips
// are converted once to the device's format and shared by every voice that plays them.
// Installed only for a window run (AudioDevice's InstallAudioBackend); headless runs and
// tests keep the headless backend.
//
// Failure: Open returns null with one line in *error when no audio device opens; the
// caller then keeps the game silent. Main thread only; the backend outlives its voices.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

class AudioClip;
class SdlAudioVoice;

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens SDL's audio subsystem and the mixer (44.1 kHz stereo).
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    // The whole output stands still (a page hidden) or goes on, whatever each channel does.
    static void PauseOutput(bool paused);
    ~SdlAudioBackend() override;

    std::unique_ptr<AudioVoice> CreateVoice() override;

    // --- Channel state, as the mixer reports it (tests, diagnostics) --------------------
    int ChannelCount() const;
    bool ChannelPlaying(int channel) const;  // started and not halted (paused counts)
    bool ChannelPaused(int channel) const;
    int ChannelVolume(int channel) const;  // 0..128
    bool ChannelLooping(int channel) const;
    // The mixer channel of a voice this backend made; -1 for any other voice.
    static int ChannelOf(const AudioVoice* voice);

    // A clip's samples in the device's format, shared by the voices playing it.
    struct Chunk;

private:
    friend class SdlAudioVoice;
    SdlAudioBackend() = default;

    // Converted on first use; a clip that cannot be converted gives null.
    std::shared_ptr<Chunk> ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int AcquireChannel();
    void ReleaseChannel(int channel);
    void SetLooping(int channel, bool loop);

    int frequency_ = 0;
    uint16_t format_ = 0;
    int channels_ = 0;
    std::vector<int> freeChannels_;
    std::vector<bool> looping_;
    int allocated_ = 0;
    struct CacheEntry {
        std::weak_ptr<const AudioClip> clip;  // a new clip at a reused address is a miss
        std::shared_ptr<Chunk> chunk;
    };
    std::map<const AudioClip*, CacheEntry> cache_;
};

}  // namespace platform
