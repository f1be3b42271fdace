// The back key's exit dialog in a menu scene: it opens with the click sound and holds the
// level countdown, once however long the key is held or pressed again; no hides it and lets
// the countdown go on where it stood, yes quits. In the gameplay scene, the same with the
// level's own countdown.

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "frontend/ExitDialog.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Text.h"
#include "tests/frontend/MainMenuTestKit.h"
#include "tests/platform/Presses.h"

using menutest::MenuWorld;
using menutest::Plays;

namespace {

constexpr const char* kDialog = "ExitDialog/Dialog";

class ExitDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = m.AddSoundPlayer();
        m.Load("MainMenu");
        countdown = m.world.CreateObject("Countdown")->AddComponent<TimeHandler>();
        m.Frames(1);
        ASSERT_EQ(TimeHandler::Instance.Get(), countdown);
        countdown->isTimerOn = true;
    }
    int Clicks() const { return Plays(*sound->ClipSource, "button_click"); }

    MenuWorld m;
    SoundHandler* sound = nullptr;
    TimeHandler* countdown = nullptr;
};

}  // namespace

TEST_F(ExitDialogTest, TheBackKeyOpensItOnceAndStopsTheCountdown) {
    EXPECT_FALSE(m.Shown(kDialog));
    EXPECT_FALSE(countdown->Held());
    m.TapBack();
    m.Frames(1);
    EXPECT_TRUE(m.Shown(kDialog));
    EXPECT_TRUE(countdown->Held());
    EXPECT_TRUE(countdown->isTimerOn);  // held, not switched off: the level's switch stays
    EXPECT_EQ(Clicks(), 1);

    // Pressed again, or held, while it shows: nothing more happens.
    m.TapBack();
    m.Frames(1);
    platform::Input::Source()->PressKey(platform::KeyCode::Escape);
    m.Frames(10);
    EXPECT_TRUE(countdown->Held());
    EXPECT_EQ(Clicks(), 1);
    platform::Input::Source()->ReleaseKey(platform::KeyCode::Escape);

    ASSERT_TRUE(m.Click(std::string(kDialog) + "/NoBtn"));
    EXPECT_FALSE(m.Shown(kDialog));
    m.Frames(1);
    EXPECT_FALSE(countdown->Held());  // no lets the countdown go
    EXPECT_TRUE(countdown->isTimerOn);
    m.Frames(5);
    EXPECT_FALSE(m.Shown(kDialog));
    EXPECT_FALSE(m.world.QuitRequested());

    m.TapBack();
    m.Frames(1);
    EXPECT_EQ(Clicks(), 2);
    ASSERT_TRUE(m.Click(std::string(kDialog) + "/YesBtn"));
    EXPECT_TRUE(m.world.QuitRequested());
}

TEST_F(ExitDialogTest, ALevelThatEndsWhileItShowsStaysEndedAfterNo) {
    m.TapBack();
    m.Frames(1);
    ASSERT_TRUE(countdown->Held());
    countdown->ToggleTime(false);  // the level flow's end, with the question up
    ASSERT_TRUE(m.Click(std::string(kDialog) + "/NoBtn"));
    m.Frames(2);
    EXPECT_FALSE(countdown->Held());
    EXPECT_FALSE(countdown->isTimerOn);
}

TEST_F(ExitDialogTest, WithoutSoundOrCountdownItStillOpens) {
    SoundHandler::Instance.Reset();
    TimeHandler::Instance.Reset();
    m.TapBack();
    m.Frames(1);
    EXPECT_TRUE(m.Shown(kDialog));
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(ExitDialogTest, WithoutADialogTheBackKeyDoesNothing) {
    m.world.FindObjectOfType<ExitDialog>()->Dialog = {};
    platform::Input::Source()->PressKey(platform::KeyCode::Escape);
    m.Frames(10);
    platform::Input::Source()->ReleaseKey(platform::KeyCode::Escape);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_TRUE(countdown->isTimerOn);
    EXPECT_FALSE(countdown->Held());
}

// Back once stopped the countdown and nothing started it again on no, so a level could be
// finished without a time limit. In the packaged gameplay scene: the level's own countdown
// stands while the question is up, and no lets it go on from the time it stood at.
TEST(ExitDialogGameplayTest, NoInTheGameplaySceneGoesOnWithTheCountdownWhereItStood) {
    menutest::MenuWorld m;
    platform::InstallPhysics(m.world);
    StaticVariables::CurrentLevel(0);
    m.Load("Gameplay");
    ASSERT_TRUE(m.Until([&] { return m.Shown("HUD/ObjectivePanel"); }));
    ASSERT_TRUE(m.Until([&] { return !m.Shown("HUD/GameStartFade"); }));
    ASSERT_TRUE(presses::Click(*m.Find("HUD/ObjectivePanel/OkBtn")));
    TimeHandler* countdown = TimeHandler::Instance.Get();
    ASSERT_NE(countdown, nullptr);
    ASSERT_TRUE(countdown->isTimerOn);
    const float full = LevelHandler::Instance->CurrentLevel.Time;
    const auto timeShown = [] { return UIHandler::Instance->TimeText->GetText(); };
    m.Seconds(5);
    EXPECT_LT(countdown->currentTime, full);

    m.TapBack();
    m.Frames(1);
    ASSERT_TRUE(m.Shown(kDialog));
    const float stood = countdown->currentTime;
    const std::string shown = timeShown();
    m.Seconds(10);
    EXPECT_FLOAT_EQ(countdown->currentTime, stood);
    EXPECT_EQ(timeShown(), shown);

    ASSERT_TRUE(m.Click(std::string(kDialog) + "/NoBtn"));
    m.Seconds(5);
    EXPECT_TRUE(countdown->isTimerOn);
    EXPECT_NEAR(countdown->currentTime, stood - 5, 1.0f);  // on from there, not from `full`
    EXPECT_NE(timeShown(), shown);
}
