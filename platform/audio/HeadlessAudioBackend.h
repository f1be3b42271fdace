#pragma once
// The audio backend of headless runs (tests, the campaign bot): voices make no sound and
// keep a log of the last calls the model made on them, so a test of game code can see what
// was played, at which volume and whether looped:
//
//   auto& voice = static_cast<HeadlessAudioVoice&>(*source.Voice());
//   EXPECT_EQ(voice.Log().back().clip, "main_music");
//
// The log keeps the last kMaxLog events per voice; older ones are dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace platform {

struct HeadlessAudioEvent {
    enum class Kind : uint8_t { Play, Pause, UnPause, Stop, Volume, Loop };

    Kind kind;
    std::string clip;  // name of the voice's clip after the call ("" before any Play)
    float volume;      // the voice's volume after the call
    bool loop;         // the voice's loop flag after the call

    bool operator==(const HeadlessAudioEvent&) const = default;
};

const char* ToString(HeadlessAudioEvent::Kind kind);
// "Play coin volume 1 loop 0", for test failure messages.
std::ostream& operator<<(std::ostream& out, const HeadlessAudioEvent& event);

class HeadlessAudioVoice final : public AudioVoice {
public:
    static constexpr size_t kMaxLog = 64;

    void OnPlay(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
    void OnPause() override;
    void OnUnPause() override;
    void OnStop() override;
    void OnVolume(float volume) override;
    void OnLoop(bool loop) override;
    bool Finished() override { return finished_; }

    // Oldest first.
    const std::deque<HeadlessAudioEvent>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Makes Finished() answer true until the next OnPlay, as a device that ran out early.
    void SimulateFinished() { finished_ = true; }

private:
    void Record(HeadlessAudioEvent::Kind kind);

    std::deque<HeadlessAudioEvent> log_;
    std::string clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool finished_ = false;
};

class HeadlessAudioBackend final : public AudioBackend {
public:
    std::unique_ptr<AudioVoice> CreateVoice() override;
};

}  // namespace platform
