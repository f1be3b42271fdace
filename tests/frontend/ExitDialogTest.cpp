// The back key's exit dialog in a menu scene: it opens with the click sound and stops the
// level countdown, once however long the key is held or pressed again; no hides it, yes
// quits.

#include <gtest/gtest.h>

#include "frontend/ExitDialog.h"
#include "gameplay/TimeHandler.h"
#include "platform/input/Input.h"
#include "tests/frontend/MainMenuTestKit.h"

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
    m.TapBack();
    m.Frames(1);
    EXPECT_TRUE(m.Shown(kDialog));
    EXPECT_FALSE(countdown->isTimerOn);
    EXPECT_EQ(Clicks(), 1);

    // Pressed again, or held, while it shows: nothing more happens.
    countdown->isTimerOn = true;
    m.TapBack();
    m.Frames(1);
    platform::Input::Source()->PressKey(platform::KeyCode::Escape);
    m.Frames(10);
    EXPECT_TRUE(countdown->isTimerOn);
    EXPECT_EQ(Clicks(), 1);
    platform::Input::Source()->ReleaseKey(platform::KeyCode::Escape);

    ASSERT_TRUE(m.Click(std::string(kDialog) + "/NoBtn"));
    EXPECT_FALSE(m.Shown(kDialog));
    EXPECT_TRUE(countdown->isTimerOn);  // no does not restart anything
    m.Frames(5);
    EXPECT_FALSE(m.Shown(kDialog));
    EXPECT_FALSE(m.world.QuitRequested());

    m.TapBack();
    m.Frames(1);
    EXPECT_EQ(Clicks(), 2);
    ASSERT_TRUE(m.Click(std::string(kDialog) + "/YesBtn"));
    EXPECT_TRUE(m.world.QuitRequested());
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
}
