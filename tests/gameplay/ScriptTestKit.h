#pragma once
// A small gameplay scene for the tests of the level script's machinery: a world with the
// level flow controller (whose event runner everything hands its lists to), a memory
// preference store, and events that log when their callbacks run.

#include <functional>
#include <string>
#include <vector>

#include "core/SoundHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayEvent.h"
#include "platform/core/World.h"

namespace scripttest {

constexpr double kFrame = 1.0 / 60.0;

// What ran, in order, with the game time it ran at.
struct RunLog {
    std::vector<std::string> labels;
    std::vector<double> times;
    void Add(std::string label) {
        labels.push_back(std::move(label));
        times.push_back(platform::Time::GameTime());
    }
    size_t Count(const std::string& label) const;
};

// An event whose callback list logs `label`.
GameplayEvent Logged(RunLog& log, std::string label, float time = 0);

class ScriptScene {
public:
    ScriptScene();
    ~ScriptScene();

    platform::World world;
    GameManager* manager = nullptr;

    // A new object (inside a build scope when one is open, so fields set before waking count).
    platform::SceneObject* Object(std::string name, platform::SceneObject* parent = nullptr);
    // The sound player with its three sources and the packaged cue clips.
    SoundHandler* AddSoundPlayer();
    void Frames(int count);
    // Steps frames until `done` holds (at most `limit` frames); the game time that took.
    double FramesUntil(const std::function<bool()>& done, int limit = 100000);
};

// A packaged clip from assets/audio ("coin.wav").
std::shared_ptr<platform::AudioClip> PackagedClip(const char* file);
// How many times the source's headless voice was told to play `clip`.
int Plays(const platform::AudioSource& source, const std::string& clip);

}  // namespace scripttest
