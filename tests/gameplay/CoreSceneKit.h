#pragma once
// A small gameplay scene built in code for the tests of the gameplay core: the level flow
// controller, the level catalogue and the HUD with its panels and labels, a memory
// preference store and a private data folder (the analytics log lands there). Objects made
// before Wake() get their fields set before any component wakes, as scene data does.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SoundHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayEvent.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/World.h"
#include "tests/gameplay/EventLog.h"

namespace platform {
class Text;
}

namespace coretest {

using gameplaytest::kFrame;
using gameplaytest::Logged;
using gameplaytest::PackagedClip;
using gameplaytest::Plays;
using gameplaytest::RunLog;

// Resets every single instance the gameplay core and its collaborators keep, and the
// process-wide settings they read.
void ResetProcessState();

// A private data folder for the test's lifetime (the analytics log lands there).
class ScopedDataFolder {
public:
    ScopedDataFolder();
    ~ScopedDataFolder();
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

private:
    std::filesystem::path folder_, previous_;
};

// The analytics events logged so far.
std::vector<std::string> AnalyticsLog();

class CoreScene {
public:
    CoreScene();
    ~CoreScene();

    platform::World world;
    GameManager* manager = nullptr;
    LevelHandler* levels = nullptr;
    UIHandler* hud = nullptr;

    // A new object; inside the build scope until Wake().
    platform::SceneObject* Object(std::string name, platform::SceneObject* parent = nullptr);
    int hudButtons = 0;
    // A HUD panel (inactive) or label, wired to the HUD by the caller.
    platform::SceneObject* Panel(std::string name);
    platform::Text* Label(std::string name);
    // A HUD element a finger can press: its own square on the HUD's canvas, in a row along
    // the bottom, so that a press at its centre reaches it.
    platform::SceneObject* HudButton(std::string name);
    // The sound player with its three sources and the packaged clips it needs here.
    SoundHandler* AddSoundPlayer();
    // `count` level records named "L0".."Ln-1", each with its own inactive content object and
    // start position, and the given level order.
    void AddLevels(int count, std::vector<int> order);

    // Closes the build scope (Awake, OnEnable) and runs the first frame (Start).
    void Wake();
    void Frames(int count);
    // Steps until `done` holds (at most `limit` frames); the game time that took.
    double FramesUntil(const std::function<bool()>& done, int limit = 100000);
    std::vector<std::string> AnalyticsLog() const { return coretest::AnalyticsLog(); }
    // Adds the analytics component and steps until its service is ready.
    void AddReadyAnalytics();

private:
    ScopedDataFolder dataFolder_;
    std::optional<platform::World::BuildScope> scope_;
};

// Scenes built by code, by name, for scene loads in tests.
class CodeScenes : public platform::SceneSource {
public:
    std::map<std::string, std::function<void(platform::World&)>, std::less<>> scenes;
    std::vector<std::string> order;
    bool Build(platform::World& world, std::string_view sceneName,
               std::vector<std::string>& errors) override;
    std::span<const std::string> BuildOrder() const override { return order; }
};

// How many times the source's headless voice was told to play `clip`.

}  // namespace coretest
