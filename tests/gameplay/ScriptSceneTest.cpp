// A level script written as scene data: every call in it reaches its method through the
// class method tables, and the pieces hand on to each other as a level's would.

#include <gtest/gtest.h>

#include <filesystem>

#include "gameplay/AnimHandler.h"
#include "gameplay/ChatHandler.h"
#include "gameplay/CheckpointHandler.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TaskHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "gameplay" / "script";

void ResetInstances() {
    GameManager::Instance.Reset();
    LevelHandler::Instance.Reset();
    UIHandler::Instance.Reset();
    TaskHandler::Instance.Reset();
    CheckpointHandler::Instance.Reset();
    TimeHandler::Instance.Reset();
    AnimHandler::Instance.Reset();
    ChatHandler::Instance.Reset();
}

}  // namespace

TEST(ScriptSceneTest, ATrailThenACutSceneRunFromSceneData) {
    platform::InstallPreferences(nullptr);
    ResetInstances();
    platform::SceneLibrary library(kPackage);
    std::vector<std::string> errors;
    ASSERT_TRUE(library.Validate("Script", errors)) << ::testing::PrintToString(errors);

    platform::World world;
    platform::InstallPhysics(world);
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Script"));
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    };
    platform::SceneObject* farmer = world.Find("Farmer");
    platform::SceneObject* p0 = world.Find("Trail/P0");
    ASSERT_TRUE(farmer && TaskHandler::Instance && world.Find("Trail") == nullptr);
    step(1);

    TaskHandler::Instance->PerformAction();  // as the level's start events would
    step(2);
    p0 = world.Find("Trail/P0");
    ASSERT_NE(p0, nullptr) << "the trail is shown with its first point";
    EXPECT_EQ(world.Find("Trail/P1"), nullptr);
    EXPECT_EQ(UIHandler::Instance->TimeText->GetText(), "01:29");

    farmer->GetTransform().Position({5, 0, 0});
    step(3);
    EXPECT_EQ(world.Find("Trail/P0"), nullptr) << "a reached point hides itself";
    ASSERT_NE(world.Find("Trail/P1"), nullptr);
    EXPECT_EQ(CheckpointHandler::Instance->currentIndex, 1);

    farmer->GetTransform().Position({10, 0, 0});
    step(3);
    EXPECT_EQ(CheckpointHandler::Instance->currentIndex, 2);
    EXPECT_EQ(world.Find("Done"), nullptr) << "the next task waits its half second";

    step(static_cast<int>(1.0 / kFrame));
    platform::SceneObject* done = world.Find("Done");
    ASSERT_NE(done, nullptr) << "the chat's end asked the cut-scene for its last step";
    EXPECT_NE(world.Find("Cutscene/Actors"), nullptr);
    EXPECT_EQ(world.Find("HUD/ChatLine")->GetComponent<platform::Text>()->GetText(), "WELL DONE");
    EXPECT_EQ(AnimHandler::Instance->currentIndex, 2);
    platform::InstallPreferences(nullptr);
}
