// Wood cutting in the packaged gameplay scene, played by level 5's timeline: every strike of
// the farmer's swing sounds the axe cue once.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "farming/AxeHandler.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

// Steps the packaged scene for 22 s of frames and watches two running counts, the handler's
// strikes and the axe cues played, checking one against the other each time a new strike is
// counted.
TEST(AxeSceneTest, EachStrikeOfTheSwingPlaysTheAxeCueOnce) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level05" / "play.json", &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    // Levels are counted from zero here, so index 4 goes with the level05 timeline loaded above.
    // It is set before the scene loads so that the load already finds it.
    StaticVariables::CurrentLevel(4);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
    auto player =
        platform::AssetDatabase::Instance().Load<platform::Template>("SoundPlayer", error);
    ASSERT_TRUE(player) << error;
    world.Instantiate(*player);
    ASSERT_TRUE(SoundHandler::Instance && AxeHandler::Instance);

    // The four strikes are done and their fades over by 22 s.
    int strikes = 0;
    int axeCues = 0;
    for (int frame = 0; frame < static_cast<int>(22.0 / coretest::kFrame); ++frame) {
        world.Step(coretest::kFrame);
        // The cue count compared here is still the one read at the end of the frame before, so the
        // cue of the new strike is not in it. At strike 3, for example, exactly 2 cues must have
        // sounded: none missed, none doubled.
        if (AxeHandler::Instance->Strikes() != strikes) {
            strikes = AxeHandler::Instance->Strikes();
            SCOPED_TRACE("strike " + std::to_string(strikes));
            EXPECT_EQ(axeCues, strikes - 1);
        }
        axeCues = coretest::Plays(*SoundHandler::Instance->ClipSource, "axe");
    }
    // The last strike has no later one to check its cue, so the totals cover it.
    EXPECT_EQ(strikes, 4);
    EXPECT_EQ(axeCues, 4);
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
