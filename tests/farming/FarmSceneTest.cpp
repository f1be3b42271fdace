// The farm in the packaged gameplay scene, level 5 played in process (the walk to the
// forester's block skipped, six strikes there; a short walk on the screen's stick): every
// strike sounds the axe cue once, the farmer leaves prints as he walks and his feet go
// through the IK pass, and the farm's people wear looks other than the player's.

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
#include "tests/gameplay/ChoreLevelPlay.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

constexpr const char* kHelpOk = "HUD/HelpDialog/OkBtn";

// Level 5 with the sound player the first scene makes, its opening over and the objective
// closed.
struct LevelFive {
    explicit LevelFive(int character) : play(4, character) {
        EXPECT_TRUE(play.Loaded());
        std::string error;
        auto player =
            platform::AssetDatabase::Instance().Load<platform::Template>("SoundPlayer", error);
        EXPECT_TRUE(player) << error;
        if (player) play.world.Instantiate(*player);
        EXPECT_TRUE(play.Answer("HUD/ObjectivePanel/OkBtn", 30));
    }

    chorelevel::ChoreLevelPlay play;
};

}  // namespace

TEST(FarmSceneTest, EachStrikeOfTheSwingPlaysTheAxeCueOnce) {
    LevelFive level(0);
    chorelevel::ChoreLevelPlay& play = level.play;
    ASSERT_TRUE(SoundHandler::Instance && AxeHandler::Instance);
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToWood/TrackPoint"));
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToWood/BlockPoint"));
    ASSERT_TRUE(play.Answer(kHelpOk));

    // A swing each time the axe button is back, until the walk to the cow begins.
    int strikes = 0;
    int axeCues = 0;
    const bool split = play.StepUntil(
        [&] {
            if (AxeHandler::Instance->Strikes() != strikes) {
                strikes = AxeHandler::Instance->Strikes();
                SCOPED_TRACE("strike " + std::to_string(strikes));
                EXPECT_EQ(axeCues, strikes - 1);
            }
            axeCues = coretest::Plays(*SoundHandler::Instance->ClipSource, "axe");
            if (platform::SceneObject* axe = play.Shown("HUD/HUDCanvas/HitAxeBtn");
                axe && !play.Shown(kHelpOk))
                platform::UIEvents::Click(*axe);  // under the fade it does not land
            return play.Shown("Levels/Level05/ToCow") != nullptr;
        },
        60);
    ASSERT_TRUE(split);
    play.Step(1);
    EXPECT_EQ(strikes, 6);
    EXPECT_EQ(coretest::Plays(*SoundHandler::Instance->ClipSource, "axe"), 6);
}

TEST(FarmSceneTest, TheFarmerLeavesPrintsAlongHisWalkAndThePeopleWearOtherLooks) {
    // Character 4 wears the first look, which the men could wear too: the people never show it.
    LevelFive level(4);
    chorelevel::ChoreLevelPlay& play = level.play;
    platform::SceneObject* farmer = play.world.Find("Farmer");
    ASSERT_TRUE(farmer);
    auto* placer = farmer->GetComponent<FootprintPlacer>();
    auto* animator = farmer->GetComponent<platform::Animator>();
    ASSERT_TRUE(placer && animator && farmer->GetComponent<IKHandler>());

    // Standing at his start through the opening the farmer leaves nothing; then he walks
    // west for three seconds on the screen's forward button, some six metres.
    play.Step(0.5);
    EXPECT_EQ(placer->Laid(), 0);
    platform::SceneObject* forward = play.Shown("HUD/CF2Panel/WalkUp");
    ASSERT_TRUE(forward);
    ASSERT_TRUE(presses::Press(*forward));
    play.Step(3);
    ASSERT_TRUE(presses::Release(*forward));
    play.Step(0.5);
    EXPECT_GE(placer->Laid(), 8);  // a print each half metre

    // The shown prints lie on the walk, either side of it.
    int shown = 0;
    std::vector<platform::SpriteRenderer*> prints;
    play.world.Find("Footprints")->GetComponentsInChildren(prints, true);
    for (const platform::SpriteRenderer* print : prints) {
        if (!print->IsEnabled()) continue;
        ++shown;
        const platform::Vector3 at = print->GetTransform().Position();
        EXPECT_NEAR(std::abs(at.z - 28.5f), 0.15, 0.05);
        EXPECT_GT(at.x, 1.5);
        EXPECT_LT(at.x, 9.5);
    }
    EXPECT_EQ(shown, 8);

    // The feet go through the IK pass, pinned where they stand; the hands are left alone.
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(platform::AvatarIKGoal::LeftFoot), 1);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(platform::AvatarIKGoal::RightHand), 0);

    for (const char* name : {"Neighbour", "Farmhand"}) {
        SCOPED_TRACE(name);
        // A level may keep one of them out of sight; its look is chosen all the same.
        platform::SceneObject* person = nullptr;
        for (const auto& root : play.world.Roots())
            if (root->Name() == name) person = root.get();
        ASSERT_TRUE(person && person->GetComponent<FarmCharacter>());
        int worn = 0;
        for (size_t i = 0; i < person->ChildCount(); ++i)
            worn += person->Child(i)->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(worn, 1);
        EXPECT_FALSE(person->FindChild("Farmer")->ActiveSelf());
    }
}
