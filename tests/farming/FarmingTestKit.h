#pragma once
// A small world for the farming tests: a fresh memory preference store, objects built inside
// a build scope until Wake() (so fields set in between count before any component wakes, as
// scene data does), fixed-time frames and the sound player with its packaged cues.

#include <functional>
#include <optional>
#include <string>

#include "core/SoundHandler.h"
#include "platform/core/World.h"
#include "tests/gameplay/EventLog.h"

namespace farmingtest {

using gameplaytest::kFrame;
using gameplaytest::PackagedClip;
using gameplaytest::Plays;

class FarmScene {
public:
    FarmScene();
    ~FarmScene();

    platform::World world;

    // A new object; inside the build scope until Wake().
    platform::SceneObject* Object(std::string name, platform::SceneObject* parent = nullptr);
    // The sound player with its music, effect and voice sources and every packaged cue clip.
    SoundHandler* AddSoundPlayer();
    // Closes the build scope (Awake, OnEnable) and runs the first frame (Start).
    void Wake();
    void Frames(int count);
    // Steps frames until `done` holds (at most `limit` frames); the game time that took.
    double FramesUntil(const std::function<bool()>& done, int limit = 100000);

private:
    std::optional<platform::World::BuildScope> scope_;
};

}  // namespace farmingtest
