// The mixer backend on SDL's dummy audio driver (no sound card needed): every source is a
// channel, and the model's play, pause, volume, loop and stop reach it.

#include "platform/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayback.h"

using namespace platform;

namespace {

// A mono 16-bit WAV of `seconds` of a quiet square wave, built in memory.
std::shared_ptr<AudioClip> MakeClip(const char* name, double seconds, int rate = 22050) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> wav;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<uint8_t>(v));
        wav.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) put16((i / 50) % 2 ? 0x0400 : 0xFC00);
    std::string error;
    auto clip = AudioClip::ParseWav(wav, std::string(name) + ".wav", &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

class MixerBackend : public ::testing::Test {
protected:
    void SetUp() override {
        // Before the audio subsystem opens: CI machines have no sound card.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend = SdlAudioBackend::Open(&error);
        ASSERT_TRUE(backend) << error;
    }
    int ChannelOf(const AudioPlayback& p) { return SdlAudioBackend::ChannelOf(p.Voice()); }

    std::unique_ptr<SdlAudioBackend> backend;
};

}  // namespace

TEST_F(MixerBackend, EachSourceIsAChannelThatFollowsTheModel) {
    auto music = MakeClip("music", 10);
    auto coin = MakeClip("coin", 10, 44100);
    AudioPlayback first(backend->CreateVoice());
    AudioPlayback second(backend->CreateVoice());
    const int a = ChannelOf(first), b = ChannelOf(second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);

    struct Step {
        const char* name;
        void (*act)(AudioPlayback&);
        bool playing, paused;
        int volume;
    };
    first.Clip(music);
    const Step steps[] = {
        {"play looped at 0.5",
         [](AudioPlayback& p) {
             p.Loop(true);
             p.Volume(0.5f);
             p.Play();
         },
         true, false, 64},
        {"pause", [](AudioPlayback& p) { p.Pause(); }, true, true, 64},
        {"volume while paused", [](AudioPlayback& p) { p.Volume(0.25f); }, true, true, 32},
        {"unpause", [](AudioPlayback& p) { p.UnPause(); }, true, false, 32},
        {"stop", [](AudioPlayback& p) { p.Stop(); }, false, false, 32},
        {"volume 0 still plays",
         [](AudioPlayback& p) {
             p.Volume(0);
             p.Play();
         },
         true, false, 0},
    };
    for (const Step& s : steps) {
        s.act(first);
        EXPECT_EQ(backend->ChannelPlaying(a), s.playing) << s.name;
        EXPECT_EQ(backend->ChannelPaused(a), s.paused) << s.name;
        EXPECT_EQ(backend->ChannelVolume(a), s.volume) << s.name;
        EXPECT_FALSE(backend->ChannelPlaying(b)) << s.name;  // the other source is untouched
    }
    EXPECT_TRUE(backend->ChannelLooping(a));

    // A clip of another rate is converted and plays on its own channel.
    second.Clip(coin);
    second.Play();
    EXPECT_TRUE(backend->ChannelPlaying(b));
    EXPECT_FALSE(backend->ChannelLooping(b));
    EXPECT_FALSE(first.Voice()->Finished());
}

TEST_F(MixerBackend, AChannelThatRanOutEndsTheModelsPlay) {
    AudioPlayback source(backend->CreateVoice());
    source.Clip(MakeClip("line", 10));
    source.Play();
    ASSERT_TRUE(source.IsPlaying());
    Mix_HaltChannel(ChannelOf(source));  // as a device that reached the end first
    EXPECT_TRUE(source.Voice()->Finished());
    source.Advance(1.0 / 60);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.Voice()->Finished());
}

// A clip whose file went away after it loaded plays as silence: the model still plays it
// for its length, the mixer plays nothing, and the reason is said once.
TEST_F(MixerBackend, AClipWhoseSamplesCannotBeReadPlaysSilently) {
    const auto parsed = MakeClip("gone_file", 2);
    ASSERT_TRUE(parsed);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tillbrook-gone-" + std::to_string(::getpid()) + ".wav");
    {
        // The same clip as a file: header, then the samples the clip holds.
        std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0,    0,    0,   0,   'W',  'A',
                                    'V', 'E', 'f', 'm', 't',  ' ',  16,  0,   0,    0,
                                    1,   0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC,
                                    0,   0,   2,   0,   16,   0,    'd', 'a', 't',  'a'};
        const auto pcm = parsed->Pcm();
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(pcm.size() >> (8 * i)));
        wav.insert(wav.end(), pcm.begin(), pcm.end());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    std::string error;
    auto clip = AudioClip::LoadWav(file, &error);
    ASSERT_TRUE(clip) << error;
    std::filesystem::remove(file);

    AudioPlayback source(backend->CreateVoice());
    source.Clip(clip);
    testing::internal::CaptureStderr();
    source.Play();
    source.Advance(0.5);
    source.Stop();
    source.Play();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(backend->ChannelPlaying(ChannelOf(source)));
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("cannot read samples"), std::string::npos) << log;
}

TEST_F(MixerBackend, ChannelsOfGoneSourcesAreReusedAndMoreAreAddedWhenNeeded) {
    int firstChannel = -1;
    {
        AudioPlayback gone(backend->CreateVoice());
        firstChannel = ChannelOf(gone);
        gone.Clip(MakeClip("gone", 10));
        gone.Play();
    }
    EXPECT_FALSE(backend->ChannelPlaying(firstChannel));  // halted with its source
    AudioPlayback again(backend->CreateVoice());
    EXPECT_EQ(ChannelOf(again), firstChannel);

    std::vector<std::unique_ptr<AudioPlayback>> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(std::make_unique<AudioPlayback>(backend->CreateVoice()));
    EXPECT_GE(backend->ChannelCount(), 41);
    auto clip = MakeClip("many", 10);
    many.back()->Clip(clip);
    many.back()->Play();
    EXPECT_TRUE(backend->ChannelPlaying(ChannelOf(*many.back())));
}
