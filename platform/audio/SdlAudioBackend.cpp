/*
 * Plays clips through SDL2_mixer. Open loads the libraries, opens the device and records the
 * format it really got; CreateVoice then gives each voice a channel from a free list that grows in
 * blocks. On play, ChunkFor converts the clip to the device's format or finds it in the cache, and
 * the voice holds that chunk while its channel reads from it. Channels are therefore halted before
 * chunks are let go.
 */
#include "platform/audio/SdlAudioBackend.h"

#include "platform/system/LazyLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/core/SilencedStderr.h"

namespace platform {

struct SdlAudioBackend::Chunk {
    std::vector<uint8_t> samples;  // the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
    // Runs before `samples` is destroyed, so the mixer's chunk goes while its bytes still exist.
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);  // a quick-loaded chunk leaves `samples` alone
    }
};

namespace {

constexpr int kChannelBlock = 16;

// The LSB formats are named outright because clip samples are little-endian whatever the host's
// byte order.
SDL_AudioFormat FormatOf(SampleFormat format) {
    switch (format) {
        case SampleFormat::PcmU8:
            return AUDIO_U8;
        case SampleFormat::PcmS16:
            return AUDIO_S16LSB;
        case SampleFormat::Float32:
            return AUDIO_F32LSB;
    }
    return AUDIO_S16LSB;
}

int MixVolume(float volume) {
    // Rounds to the nearest mixer step: with a maximum of 128, 0.5 gives 64 and 0.999 gives 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Opens the mixer with standard error silenced: a machine without a sound card has the
// sound libraries print several lines each, where one note is enough.
int QuietOpen() {
    // A buffer of 1024 frames at 44100 Hz lasts about 23 ms; a larger one would delay the start of
    // sounds.
    return WithStderrSilenced([] { return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024); });
}

}  // namespace

// One source: one mixer channel for the voice's whole life.
class SdlAudioVoice final : public AudioVoice {
public:
    SdlAudioVoice(SdlAudioBackend& backend, int channel) : backend_(backend), channel_(channel) {}
    ~SdlAudioVoice() override {
        // The channel must be silent before it returns to the free list, where the next voice may
        // take it.
        Mix_HaltChannel(channel_);
        backend_.ReleaseChannel(channel_);
    }

    void OnPlay(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override {
        // Halting comes first because replacing chunk_ may free the samples the channel is
        // reading.
        Mix_HaltChannel(channel_);
        chunk_ = backend_.ChunkFor(clip);
        started_ = false;
        Mix_Volume(channel_, MixVolume(volume));
        backend_.SetLooping(channel_, loop);
        if (!chunk_) return;  // an unconvertible clip plays silently, the model goes on
        // A loop count of -1 repeats without end and 0 plays once. When no channel starts, the
        // mixer returns -1, so started_ stays false.
        started_ = Mix_PlayChannel(channel_, chunk_->chunk, loop ? -1 : 0) == channel_;
    }
    void OnPause() override { Mix_Pause(channel_); }
    void OnUnPause() override { Mix_Resume(channel_); }
    void OnStop() override {
        Mix_HaltChannel(channel_);
        started_ = false;
        chunk_.reset();
    }
    void OnVolume(float volume) override { Mix_Volume(channel_, MixVolume(volume)); }
    // A playing channel keeps its loop count: the model ends a play no longer looping.
    void OnLoop(bool) override {}
    // A clip that never started is not reported as finished, so the model's clock still runs its
    // full length. A paused channel counts as playing, so a pause is not taken for an end.
    bool Finished() override { return started_ && !Mix_Playing(channel_); }
    int Channel() const { return channel_; }

private:
    SdlAudioBackend& backend_;
    int channel_;
    std::shared_ptr<SdlAudioBackend::Chunk> chunk_;
    bool started_ = false;
};

void SdlAudioBackend::PauseOutput(bool paused) {
    SDL_PauseAudio(paused ? 1 : 0);
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    // Both libraries have to be loaded before the SDL and mixer calls below.
    if (std::string missing; !lazy::LoadSdl(&missing) || !lazy::LoadMixer(&missing)) {
        if (error) *error = "no audio: " + missing;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if (QuietOpen() != 0) {
        if (error) *error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    // The device may differ from what was asked for, so conversions use the values queried here.
    Mix_QuerySpec(&backend->frequency_, &backend->format_, &backend->channels_);
    // A count of zero frees the mixer's default channels, so the pool starts empty and the first
    // voice grows it.
    backend->allocated_ = Mix_AllocateChannels(0);
    for (int c = backend->allocated_ - 1; c >= 0; --c) backend->freeChannels_.push_back(c);
    backend->looping_.assign(backend->allocated_, false);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    // Chunks are freed while the mixer is still open; closing it and the subsystem then undoes
    // Open in reverse.
    cache_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioVoice> SdlAudioBackend::CreateVoice() {
    return std::make_unique<SdlAudioVoice>(*this, AcquireChannel());
}

int SdlAudioBackend::AcquireChannel() {
    if (freeChannels_.empty()) {
        const int grown = allocated_ + kChannelBlock;
        allocated_ = Mix_AllocateChannels(grown);
        looping_.resize(allocated_, false);
        // Pushed from high to low so that the lowest number is handed out first. Growing from 16
        // to 32 pushes 31 down to 16, and channel 16 goes out next.
        for (int c = allocated_ - 1; c >= grown - kChannelBlock; --c) freeChannels_.push_back(c);
    }
    const int channel = freeChannels_.back();
    freeChannels_.pop_back();
    return channel;
}

void SdlAudioBackend::ReleaseChannel(int channel) {
    looping_[channel] = false;
    Mix_Volume(channel, MIX_MAX_VOLUME);
    freeChannels_.push_back(channel);
}

void SdlAudioBackend::SetLooping(int channel, bool loop) {
    looping_[channel] = loop;
}

std::shared_ptr<SdlAudioBackend::Chunk> SdlAudioBackend::ChunkFor(
    const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) return nullptr;
    auto it = cache_.find(clip.get());
    // The address alone is not proof of a match: a destroyed clip's weak pointer locks to null, so
    // a new clip at the same address is converted afresh.
    if (it != cache_.end() && it->second.clip.lock() == clip) return it->second.chunk;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, FormatOf(clip->Format()), static_cast<Uint8>(clip->Channels()),
                          clip->SampleRate(), format_, static_cast<Uint8>(channels_),
                          frequency_) < 0)
        return nullptr;
    const auto pcm = clip->Pcm();
    if (pcm.empty()) return nullptr;  // its samples could not be read: silence, said once
    auto chunk = std::make_shared<Chunk>();
    // SDL converts in place, so the buffer needs room for the largest intermediate size, len_mult
    // times the input. 1000 bytes of mono turned into stereo at the same rate and sample type need
    // 2000.
    chunk->samples.resize(pcm.size() * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(chunk->samples.data(), pcm.data(), pcm.size());
    if (cvt.needed) {
        cvt.buf = chunk->samples.data();
        cvt.len = static_cast<int>(pcm.size());
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        chunk->samples.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
        chunk->samples.resize(pcm.size());
    }
    // The mixer keeps this pointer without copying, so `samples` must not be resized from here on.
    chunk->chunk =
        Mix_QuickLoad_RAW(chunk->samples.data(), static_cast<Uint32>(chunk->samples.size()));
    if (!chunk->chunk) return nullptr;
    // The entry holds the clip weakly but the chunk strongly: converted sound stays for later
    // plays without keeping the clip alive. Failures are not stored, so the next play tries again.
    cache_[clip.get()] = CacheEntry{clip, chunk};
    return chunk;
}

int SdlAudioBackend::ChannelOf(const AudioVoice* voice) {
    // The cast gives null for a null pointer or another backend's voice, and both become -1.
    const auto* mine = dynamic_cast<const SdlAudioVoice*>(voice);
    return mine ? mine->Channel() : -1;
}

int SdlAudioBackend::ChannelCount() const {
    return allocated_;
}
bool SdlAudioBackend::ChannelPlaying(int channel) const {
    return Mix_Playing(channel) != 0;
}
bool SdlAudioBackend::ChannelPaused(int channel) const {
    return Mix_Paused(channel) != 0;
}
int SdlAudioBackend::ChannelVolume(int channel) const {
    // A volume of -1 asks for the current value and changes nothing.
    return Mix_Volume(channel, -1);
}
bool SdlAudioBackend::ChannelLooping(int channel) const {
    return looping_[channel];
}

}  // namespace platform
