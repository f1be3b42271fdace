#pragma once
// One on-foot chore level of the packaged gameplay scene, played in process: the HUD's panels
// and chore buttons are pressed through the screen as a finger presses them, and the long
// walks between the level's checkpoints are skipped by setting the farmer down on the
// checkpoint shown (the walks themselves are played by the level's recorded bot run).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace chorelevel {

// Clears what an earlier test left in the process before the scene's world exists.
struct FreshProcess {
    FreshProcess() {
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
    }
};

class ChoreLevelPlay {
    FreshProcess fresh_;
    coretest::ScopedDataFolder dataFolder_;

public:
    // Loads the gameplay scene with `level` (0-based) chosen, the player as `character`.
    explicit ChoreLevelPlay(int level, int character = 0) : library_(platform::PackageRoot()) {
        StaticVariables::CurrentPlayer(character);
        platform::InstallPhysics(world);
        platform::InstallInput(world);
        world.SetSceneSource(&library_);
        StaticVariables::CurrentLevel(level);
        loaded_ = world.LoadSceneNow("Gameplay");
    }
    ~ChoreLevelPlay() {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
    }
    ChoreLevelPlay(const ChoreLevelPlay&) = delete;
    ChoreLevelPlay& operator=(const ChoreLevelPlay&) = delete;

    bool Loaded() const { return loaded_ && GameManager::Instance && UIHandler::Instance; }
    double Now() const { return world.Clock().time; }

    // The object at that path, when it is active in the scene.
    platform::SceneObject* Shown(const std::string& path) const {
        platform::SceneObject* o = world.Find(path);
        return o && o->ActiveInHierarchy() ? o : nullptr;
    }

    void Step(double seconds) {
        const double until = Now() + seconds;
        while (Now() < until) world.Step(coretest::kFrame);
    }

    // Steps until `done` holds, at most `seconds`; whether it came to hold.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        const double until = Now() + seconds;
        while (!done()) {
            if (Now() >= until) return false;
            world.Step(coretest::kFrame);
        }
        return true;
    }

    // Waits for the panel's button and presses it, once nothing (a fade) lies over it.
    ::testing::AssertionResult Answer(const std::string& button, double seconds = 20) {
        if (!StepUntil([&] { return Shown(button) != nullptr; }, seconds))
            return ::testing::AssertionFailure() << button << " never came up";
        StepUntil([&] { return !Shown(button) || platform::UIEvents::Click(*Shown(button)); }, 3);
        if (Shown(button)) return presses::Click(*Shown(button));
        return ::testing::AssertionSuccess();
    }

    // Waits for the checkpoint to show and sets the farmer down on it, as if walked there.
    ::testing::AssertionResult ArriveAt(const std::string& point, double seconds = 20) {
        if (!StepUntil([&] { return Shown(point) != nullptr; }, seconds))
            return ::testing::AssertionFailure() << point << " was never shown";
        GameManager::Instance->SetPlayerPosition(&Shown(point)->GetTransform());
        if (!StepUntil([&] { return Shown(point) == nullptr; }, 2))
            return ::testing::AssertionFailure() << point << " was not reached";
        return ::testing::AssertionSuccess();
    }

    platform::SceneObject& Farmer() const { return *GameManager::Instance->MainPlayer.Get(); }

    platform::World world;

private:
    platform::SceneLibrary library_;
    bool loaded_ = false;
};

}  // namespace chorelevel
