// The packaged gameplay scene: it loads, its game-start fade starts the selected level, and
// its HUD buttons reach the HUD (pause and resume through the pause panel).

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

TEST(GameplaySceneTest, TheGameStartFadeStartsTheSelectedLevel) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    platform::World world;
    platform::InstallPhysics(world);
    platform::InstallInput(world);
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    StaticVariables::CurrentLevel(3);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
    for (int i = 0; i < 90; ++i) world.Step(coretest::kFrame);

    ASSERT_TRUE(LevelHandler::Instance && UIHandler::Instance);
    EXPECT_EQ(LevelHandler::Instance->Levels.size(), 12u);
    EXPECT_EQ(LevelHandler::Instance->CurrentLevel.Name, "Level 4");
    EXPECT_EQ(LevelHandler::Instance->CurrentLevel.Type, LevelType::TransferGoods);
    EXPECT_NE(world.Find("Levels/Level04"), nullptr);
    EXPECT_EQ(world.Find("Levels/Level01"), nullptr);
    EXPECT_NE(world.Find("HUD/HUDCanvas"), nullptr);
    EXPECT_FALSE(StaticVariables::IsFirstTime());
    // The trader's call opens the level; the objective panel comes at its end, well within 20 s.
    for (int i = 0; i < 20 * 60 && !world.Find("HUD/ObjectivePanel"); ++i)
        world.Step(coretest::kFrame);
    EXPECT_NE(world.Find("HUD/ObjectivePanel"), nullptr);

    // The objective panel covers the HUD until it is closed.
    ASSERT_TRUE(presses::Click(*world.Find("HUD/ObjectivePanel/OkBtn")));
    ASSERT_TRUE(presses::Click(*world.Find("HUD/HUDCanvas/PauseBtn")));
    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 0.0f);
    ASSERT_TRUE(presses::Click(*world.Find("HUD/PausePanel/ResumeBtn")));
    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f);
    EXPECT_EQ(world.Find("HUD/PausePanel"), nullptr);
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
