// The held chores of the on-foot levels, let go of early: the milk pail (level 5) and the
// well's bucket (level 12) stay where they got to, the work stops, and the level does not
// move on to its next stage until the button is held again and the fill is full. Played in
// process in the packaged gameplay scene, the buttons pressed through the screen as a finger
// presses them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gameplay/UIHandler.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Image.h"
#include "tests/gameplay/ChoreLevelPlay.h"

namespace {

using chorelevel::ChoreLevelPlay;

constexpr const char* kHelpOk = "HUD/HelpDialog/OkBtn";

// Level 5: the wood first, six swings on the forester's block, then on to the cow.
::testing::AssertionResult ToTheCow(ChoreLevelPlay& play) {
    for (const char* point :
         {"Levels/Level05/ToWood/TrackPoint", "Levels/Level05/ToWood/BlockPoint"})
        if (auto arrived = play.ArriveAt(point); !arrived) return arrived;
    if (auto answered = play.Answer(kHelpOk); !answered) return answered;
    const bool split = play.StepUntil(
        [&] {
            if (play.Shown("Levels/Level05/ToCow")) return true;
            if (platform::SceneObject* axe = play.Shown("HUD/HUDCanvas/HitAxeBtn");
                axe && !play.Shown(kHelpOk)) {
                // Under the fade between swings the press does not land.
                platform::UIEvents::Click(*axe);
            }
            return false;
        },
        60);
    if (!split) return ::testing::AssertionFailure() << "the wood was never split";
    if (auto answered = play.Answer(kHelpOk); !answered) return answered;
    for (const char* point : {"Levels/Level05/ToCow/EastPoint", "Levels/Level05/ToCow/CowPoint"})
        if (auto arrived = play.ArriveAt(point); !arrived) return arrived;
    return play.Answer(kHelpOk);
}

// Level 12: out of the pen and along the track to the well.
::testing::AssertionResult ToTheWell(ChoreLevelPlay& play) {
    for (const char* point : {"Levels/Level12/ToWell/GatePoint", "Levels/Level12/ToWell/WellPoint"})
        if (auto arrived = play.ArriveAt(point); !arrived) return arrived;
    return play.Answer(kHelpOk);
}

bool MilkStreamRuns(const ChoreLevelPlay& play) {
    return play.Shown("Levels/Level05/MilkCow/MilkStream") != nullptr;
}

bool CrankTurns(const ChoreLevelPlay& play) {
    const platform::SceneObject* well = play.Shown("Levels/Level12/Well");
    const auto* crank = well ? well->GetComponent<platform::Animator>() : nullptr;
    return crank && crank->Speed() > 0;
}

struct HeldChore {
    int level;  // 0-based
    std::function<::testing::AssertionResult(ChoreLevelPlay&)> reach;
    const char* button;  // the held HUD button
    platform::Handle<platform::Image> UIHandler::*fill;
    std::function<bool(const ChoreLevelPlay&)> working;  // the work shows while held
    const char* nextStage;                               // shown once the fill is full
};

float FillOf(platform::Handle<platform::Image> UIHandler::*fill) {
    const platform::Image* image = (UIHandler::Instance.Get()->*fill).Get();
    return image ? image->FillAmount() : -1;
}

}  // namespace

TEST(ChoreLevelsLetGo, AFillLetGoOfHoldsAndTheLevelWaitsForIt) {
    const HeldChore chores[] = {
        {4, ToTheCow, "HUD/HUDCanvas/MilkBtn", &UIHandler::MilkFill, MilkStreamRuns,
         "Levels/Level05/ToHouse"},
        {11, ToTheWell, "HUD/HUDCanvas/WaterWellBtn", &UIHandler::WellFill, CrankTurns,
         "Levels/Level12/ToTrough"},
    };
    for (const HeldChore& chore : chores) {
        SCOPED_TRACE("level " + std::to_string(chore.level + 1));
        ChoreLevelPlay play(chore.level);
        ASSERT_TRUE(play.Loaded());
        ASSERT_TRUE(play.Answer("HUD/ObjectivePanel/OkBtn", 30));
        ASSERT_TRUE(chore.reach(play));
        platform::SceneObject* button = play.Shown(chore.button);
        ASSERT_TRUE(button);
        EXPECT_LT(FillOf(chore.fill), 0.01f);

        // Held for three seconds, then let go.
        ASSERT_TRUE(presses::Press(*button));
        play.Step(3);
        EXPECT_TRUE(chore.working(play));
        ASSERT_TRUE(presses::Release(*button));
        play.Step(1);
        const float heldTo = FillOf(chore.fill);
        EXPECT_GT(heldTo, 0.2f);
        EXPECT_LT(heldTo, 0.45f);

        // Let go, nothing goes on: the fill holds, the work stops, the level waits.
        play.Step(8);
        EXPECT_NEAR(FillOf(chore.fill), heldTo, 0.01f);
        EXPECT_FALSE(chore.working(play));
        EXPECT_FALSE(play.Shown(chore.nextStage));
        EXPECT_TRUE(play.Shown(chore.button));

        // Held again, it goes on from there to full, and the next stage comes.
        ASSERT_TRUE(presses::Press(*button));
        EXPECT_TRUE(play.StepUntil([&] { return play.Shown(chore.nextStage) != nullptr; }, 10));
        play.Step(1);  // the milk fill's last tween
        EXPECT_GE(FillOf(chore.fill), 0.99f);
        EXPECT_FALSE(play.Shown(chore.button));
        // The button went away under the finger; the press ends with the scene.
    }
}
