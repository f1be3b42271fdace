/*
 * Records when event callbacks ran in three parallel vectors, wraps that recording as an event
 * ready to queue, and counts plays by reading a headless voice's own log.
 */
#include "tests/gameplay/EventLog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"

namespace gameplaytest {

void RunLog::Add(std::string label) {
    labels.push_back(std::move(label));
    times.push_back(platform::Time::GameTime());
    frames.push_back(platform::Time::FrameCount());
}

// Gives the first entry's time when a label was logged more than once.
double RunLog::TimeOf(const std::string& label) const {
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == label) return times[i];
    return -1;
}

size_t RunLog::Count(const std::string& label) const {
    return static_cast<size_t>(std::count(labels.begin(), labels.end(), label));
}

GameplayEvent Logged(RunLog& log, std::string label, float time) {
    GameplayEvent event;
    event.Name = label;
    event.Time = time;
    // The log is held by reference, so it must outlive the event and its copies; the label is
    // copied into the listener.
    event.DoWork.AddListener([&log, label] { log.Add(label); });
    return event;
}

std::shared_ptr<platform::AudioClip> PackagedClip(const char* file) {
    std::string error;
    auto clip =
        platform::AudioClip::LoadWav(platform::PackageRoot() / "assets" / "audio" / file, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

int Plays(const platform::AudioSource& source, const std::string& clip) {
    const auto* voice =
        dynamic_cast<const platform::HeadlessAudioVoice*>(source.Playback().Voice());
    // The cast also gives null for another kind of voice, which keeps -1 apart from 0, a voice
    // that never played the clip.
    if (!voice) return -1;
    int plays = 0;
    for (const auto& event : voice->Log())
        if (event.kind == platform::HeadlessAudioEvent::Kind::Play && event.clip == clip) ++plays;
    return plays;
}

}  // namespace gameplaytest
