// The farm in the packaged gameplay scene, played by level 5's timeline (walk north to the log,
// four strikes): every strike sounds the axe cue once, the farmer leaves prints as he walks and
// his feet go through the IK pass, and the farm's people wear looks other than the player's.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "farming/AxeHandler.h"
#include "farming/FarmCharacter.h"
#include "farming/FootprintPlacer.h"
#include "farming/IKHandler.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

struct LevelFive {
    explicit LevelFive(int character) {
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
        platform::InstallPhysics(world);
        std::string error;
        auto timeline = platform::InputTimeline::LoadFile(
            std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level05" / "play.json",
            &error);
        EXPECT_TRUE(timeline) << error;
        if (timeline)
            platform::InstallInput(world, nullptr,
                                   std::make_shared<platform::InputTimeline>(*timeline));
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(4);
        StaticVariables::CurrentPlayer(character);
        EXPECT_TRUE(world.LoadSceneNow("Gameplay"));
        auto player =
            platform::AssetDatabase::Instance().Load<platform::Template>("SoundPlayer", error);
        EXPECT_TRUE(player) << error;
        if (player) world.Instantiate(*player);
    }
    ~LevelFive() {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
    }

    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::SceneLibrary library{platform::PackageRoot()};
};

}  // namespace

TEST(FarmSceneTest, EachStrikeOfTheSwingPlaysTheAxeCueOnce) {
    LevelFive level(0);
    ASSERT_TRUE(SoundHandler::Instance && AxeHandler::Instance);

    // The four strikes are done and their fades over by 22 s.
    int strikes = 0;
    int axeCues = 0;
    for (int frame = 0; frame < static_cast<int>(22.0 / coretest::kFrame); ++frame) {
        level.world.Step(coretest::kFrame);
        if (AxeHandler::Instance->Strikes() != strikes) {
            strikes = AxeHandler::Instance->Strikes();
            SCOPED_TRACE("strike " + std::to_string(strikes));
            EXPECT_EQ(axeCues, strikes - 1);
        }
        axeCues = coretest::Plays(*SoundHandler::Instance->ClipSource, "axe");
    }
    EXPECT_EQ(strikes, 4);
    EXPECT_EQ(axeCues, 4);
}

TEST(FarmSceneTest, TheFarmerLeavesPrintsAlongHisWalkAndThePeopleWearOtherLooks) {
    // Character 4 wears the first look, which the men could wear too: the people never show it.
    LevelFive level(4);
    platform::SceneObject* farmer = level.world.Find("Farmer");
    ASSERT_TRUE(farmer);
    auto* placer = farmer->GetComponent<FootprintPlacer>();
    auto* animator = farmer->GetComponent<platform::Animator>();
    ASSERT_TRUE(placer && animator && farmer->GetComponent<IKHandler>());

    // Standing at the start the farmer leaves nothing; the walk north ends by 5.5 s.
    for (int frame = 0; frame < static_cast<int>(2.0 / coretest::kFrame); ++frame)
        level.world.Step(coretest::kFrame);
    EXPECT_EQ(placer->Laid(), 0);
    for (int frame = 0; frame < static_cast<int>(4.0 / coretest::kFrame); ++frame)
        level.world.Step(coretest::kFrame);
    EXPECT_GE(placer->Laid(), 8);  // the walk is some five metres, a print each half metre

    // The shown prints lie on the walk, either side of it.
    int shown = 0;
    std::vector<platform::SpriteRenderer*> prints;
    level.world.Find("Footprints")->GetComponentsInChildren(prints, true);
    for (const platform::SpriteRenderer* print : prints) {
        if (!print->IsEnabled()) continue;
        ++shown;
        const platform::Vector3 at = print->GetTransform().Position();
        EXPECT_NEAR(std::abs(at.x + 9), 0.15, 0.05);
        EXPECT_GT(at.z, 18.5);
        EXPECT_LT(at.z, 25.0);
    }
    EXPECT_EQ(shown, 8);

    // The feet go through the IK pass, pinned where they stand; the hands are left alone.
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(platform::AvatarIKGoal::LeftFoot), 1);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(platform::AvatarIKGoal::RightHand), 0);

    for (const char* name : {"Neighbour", "Farmhand"}) {
        SCOPED_TRACE(name);
        platform::SceneObject* person = level.world.Find(name);
        ASSERT_TRUE(person && person->GetComponent<FarmCharacter>());
        int worn = 0;
        for (size_t i = 0; i < person->ChildCount(); ++i)
            worn += person->Child(i)->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(worn, 1);
        EXPECT_FALSE(person->FindChild("Farmer")->ActiveSelf());
    }
}
