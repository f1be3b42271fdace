#pragma once
// What both gameplay test kits share: events that log when their callbacks run, the
// packaged cue clips, and what a headless audio source was told to play.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace gameplaytest {

constexpr double kFrame = 1.0 / 60.0;

// What ran, in order, with the game time and frame it ran at.
struct RunLog {
    std::vector<std::string> labels;
    std::vector<double> times;
    std::vector<uint64_t> frames;
    void Add(std::string label);
    double TimeOf(const std::string& label) const;  // -1 when it did not run
    size_t Count(const std::string& label) const;
};

// An event whose callback list logs `label`.
GameplayEvent Logged(RunLog& log, std::string label, float time = 0);

// A packaged clip from assets/audio ("coin.wav").
std::shared_ptr<platform::AudioClip> PackagedClip(const char* file);
// How many times the source's headless voice was told to play `clip`; -1 without a voice.
int Plays(const platform::AudioSource& source, const std::string& clip);

}  // namespace gameplaytest
