#pragma once
// The packaged menu scenes in a world with the services they use: scripted input (the back
// key), HTTP with the embedded file host (the top bar's connectivity check answers), the
// analytics SDK, a memory preference store, a private data folder and a set wall clock.
// The persistent overlays come from their packaged templates or from the consent scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SoundHandler.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/World.h"
#include "platform/input/InputSource.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace menutest {

using gameplaytest::kFrame;
using gameplaytest::Plays;

inline constexpr int64_t kWallClockStart = 1'800'000'000;

class MenuWorld {
public:
    MenuWorld();
    ~MenuWorld();
    MenuWorld(const MenuWorld&) = delete;
    MenuWorld& operator=(const MenuWorld&) = delete;

    platform::World world;

    // Loads a packaged scene now (its first frame has not run yet).
    void Load(std::string_view scene);
    void Frames(int count);
    void Seconds(double seconds);
    // Steps until `done` holds, at most `maxFrames`; false when it never did.
    bool Until(const std::function<bool()>& done, int maxFrames = 60 * 60);

    platform::SceneObject* Find(std::string_view path) const { return world.Find(path); }
    // The object is there and active in its hierarchy.
    bool Shown(std::string_view path) const;
    // Clicks by object path as a finger would; false when nothing took it.
    bool Click(std::string_view path);
    std::string TextOf(std::string_view path) const;
    // The back key goes down in the next frame.
    void TapBack();

    // A copy of a packaged template as a root object.
    platform::SceneObject* AddTemplate(const char* templateName);
    // The packaged sound player and top bar (they survive scene loads).
    SoundHandler* AddSoundPlayer();
    TopBarHandler* AddTopBar();
    // The analytics component, stepped until its service is ready.
    void AddReadyAnalytics();
    std::vector<std::string> AnalyticsLog() const { return coretest::AnalyticsLog(); }

private:
    coretest::ScopedDataFolder dataFolder_;
    platform::SceneLibrary library_;
    std::shared_ptr<platform::ScriptedInput> input_;
};

}  // namespace menutest
