// The water well played by holding the HUD's well button: 5 % of the fill per held tick of
// half a second, the crank at double speed while held and standing while released, the
// labels, completion on the tick after the fill is full, and a restart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farming/WaterWellHandler.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/kits/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

using coretest::CoreScene;
using coretest::kFrame;
using coretest::Logged;
using coretest::RunLog;

namespace {

struct WellScene : CoreScene {
    WellScene() {
        platform::UIEvents::Reset();
        well = Object("WaterWellHandler")->AddComponent<WaterWellHandler>();
        well->OnComplete = {Logged(log, "full")};
        button = HudButton("WaterWellBtn");
        button->AddComponent<platform::Image>();
        button->AddComponent<platform::kits::HoldButton>();
        hud->WaterWellBtn = button;
        fill = Object("WellFill", &hud->GameObject())->AddComponent<platform::Image>();
        fill->raycastTarget = false;  // a fill shows progress; it takes no press
        hud->WellFill = fill;
        label = Label("WellText");
        hud->WellText = label;
        crank = Object("Well")->AddComponent<platform::Animator>();
        std::string error;
        crank->controller = platform::AssetDatabase::Instance().Load<platform::AnimatorController>(
            "animation/Well.json", error);
        EXPECT_TRUE(crank->controller) << error;
        Wake();
    }
    ~WellScene() { platform::UIEvents::Reset(); }

    // Starts and steps a quarter second in, half way to the first tick; Ticks(n) then passes
    // exactly n ticks.
    void StartBetweenTicks() {
        well->StartDrawingWell(crank);
        Frames(15);
    }
    void Ticks(int count) { Frames(30 * count); }
    void Hold(bool on) { ASSERT_TRUE(on ? presses::Press(*button) : presses::Release(*button)); }

    WaterWellHandler* well = nullptr;
    platform::SceneObject* button = nullptr;
    platform::Image* fill = nullptr;
    platform::Text* label = nullptr;
    platform::Animator* crank = nullptr;
    RunLog log;
};

}  // namespace

TEST(WaterWellTest, HoldingTheButtonFillsTheWellAndCompletesTenAndAHalfSecondsAfterTheStart) {
    WellScene scene;
    scene.fill->FillAmount(0.4f);
    scene.Hold(true);
    const double started = scene.world.Clock().time;
    scene.well->StartDrawingWell(scene.crank);
    EXPECT_EQ(scene.fill->FillAmount(), 0.0f);
    EXPECT_EQ(scene.label->GetText(), "0%");

    std::vector<std::string> labels{scene.label->GetText()};
    double full = -1;
    scene.FramesUntil(
        [&] {
            if (labels.back() != scene.label->GetText()) labels.push_back(scene.label->GetText());
            if (full < 0 && scene.fill->FillAmount() >= 1) full = scene.world.Clock().time;
            return scene.log.Count("full") > 0;
        },
        1200);
    std::vector<std::string> expected;
    for (int percent = 0; percent <= 100; percent += 5)
        expected.push_back(std::to_string(percent) + "%");
    EXPECT_EQ(labels, expected);
    EXPECT_NEAR(full - started, 10.0, kFrame + 1e-6);
    // The check comes on the tick after the label read 100 %; the events run a frame later.
    EXPECT_NEAR(scene.log.TimeOf("full") - started, 10.5 + kFrame, kFrame + 1e-6);
    EXPECT_EQ(scene.crank->Speed(), 2.0f);  // the last speed set stays

    scene.Frames(120);
    EXPECT_EQ(scene.log.Count("full"), 1u);
    EXPECT_TRUE(scene.well->routine.IsEmpty());
}

TEST(WaterWellTest, ASingleHeldTickRaisesTheFillByExactlyOneStepAndCranksForHalfASecond) {
    WellScene scene;
    scene.StartBetweenTicks();
    EXPECT_EQ(scene.label->GetText(), "0%");
    scene.Hold(true);
    scene.Ticks(1);
    scene.Hold(false);
    EXPECT_EQ(scene.fill->FillAmount(), 0.05f);
    EXPECT_EQ(scene.label->GetText(), "5%");
    EXPECT_EQ(scene.crank->Speed(), 2.0f);

    scene.Ticks(1);
    EXPECT_EQ(scene.fill->FillAmount(), 0.05f);
    EXPECT_EQ(scene.crank->Speed(), 0.0f);
    scene.Ticks(6);
    EXPECT_EQ(scene.fill->FillAmount(), 0.05f);
    EXPECT_EQ(scene.log.Count("full"), 0u);
}

TEST(WaterWellTest, StartingAgainStopsTheFirstRoutineAndEmptiesTheFill) {
    WellScene scene;
    scene.Hold(true);
    scene.StartBetweenTicks();
    scene.Ticks(6);
    EXPECT_NEAR(scene.fill->FillAmount(), 0.30f, 1e-6f);

    scene.well->StartDrawingWell(scene.crank);
    EXPECT_EQ(scene.fill->FillAmount(), 0.0f);
    EXPECT_EQ(scene.label->GetText(), "0%");
    scene.Frames(15);
    scene.Ticks(4);  // one routine: a step per tick, not two
    EXPECT_NEAR(scene.fill->FillAmount(), 0.20f, 1e-6f);
    EXPECT_EQ(scene.label->GetText(), "20%");
}

TEST(WaterWellTest, APauseStopsTheTicks) {
    WellScene scene;
    scene.Hold(true);
    scene.StartBetweenTicks();
    scene.Ticks(2);
    scene.world.SetTimeScale(0);
    scene.Ticks(10);
    EXPECT_NEAR(scene.fill->FillAmount(), 0.10f, 1e-6f);
    scene.world.SetTimeScale(1);
    scene.Ticks(1);
    EXPECT_NEAR(scene.fill->FillAmount(), 0.15f, 1e-6f);
}
