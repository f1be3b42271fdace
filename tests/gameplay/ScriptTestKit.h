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
#include "tests/gameplay/EventLog.h"

namespace scripttest {

using gameplaytest::kFrame;
using gameplaytest::Logged;
using gameplaytest::PackagedClip;
using gameplaytest::Plays;
using gameplaytest::RunLog;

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

}  // namespace scripttest
