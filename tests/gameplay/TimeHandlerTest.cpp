// The level countdown: its first tick at once, the "MM:SS" display (minutes within the hour),
// freezing while switched off or held, the finish event 59 s after a start from 60, and
// pauses.

#include <gtest/gtest.h>

#include <limits>

#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

class TimeHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelHandler::Instance.Reset();
        UIHandler::Instance.Reset();
        TimeHandler::Instance.Reset();
        platform::World::BuildScope scope(scene.world);
        catalogue = scene.Object("Levels")->AddComponent<LevelHandler>();
        catalogue->CurrentLevel.Time = 60;
        platform::SceneObject* hud = scene.Object("HUD");
        label = scene.Object("Time", hud)->AddComponent<platform::Text>();
        hud->AddComponent<UIHandler>()->TimeText = label;
        countdown = scene.Object("Countdown")->AddComponent<TimeHandler>();
        countdown->OnTimeFinish = Logged(log, "time up");
    }

    std::string Shown() const { return label->GetText(); }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    LevelHandler* catalogue = nullptr;
    platform::Text* label = nullptr;
    TimeHandler* countdown = nullptr;
};

}  // namespace

TEST_F(TimeHandlerTest, TheFirstTickComesAtOnce) {
    scene.Frames(1);
    countdown->StartTime();
    EXPECT_TRUE(countdown->isTimerOn);
    EXPECT_FLOAT_EQ(countdown->currentTime, 60);
    scene.Frames(1);
    EXPECT_EQ(Shown(), "00:59");
    EXPECT_NEAR(scene.FramesUntil([&] { return Shown() == "00:58"; }), 1.0, kFrame + 1e-9);
}

TEST_F(TimeHandlerTest, ShowsMinutesAndSecondsWithinTheHour) {
    struct Case {
        float seconds;  // the value shown, the timer held off before the first tick
        const char* shown;
    };
    const Case cases[] = {{60, "01:00"},
                          {125, "02:05"},
                          {3725, "02:05"},
                          {7199, "59:59"},
                          {9, "00:09"},
                          // Far beyond any integer: still minutes and seconds within the hour.
                          {1e20f, "04:32"},
                          {std::numeric_limits<float>::infinity(), "00:00"}};
    for (const Case& c : cases) {
        catalogue->CurrentLevel.Time = c.seconds;
        countdown->StartTime();
        countdown->ToggleTime(false);
        scene.Frames(1);
        EXPECT_EQ(Shown(), c.shown) << c.seconds;
    }
}

TEST_F(TimeHandlerTest, SwitchedOffTheDisplayStandsStill) {
    countdown->StartTime();
    scene.FramesUntil([&] { return Shown() == "00:42"; });
    countdown->ToggleTime(false);
    scene.Frames(5 * 60);
    EXPECT_EQ(Shown(), "00:42");
    EXPECT_FLOAT_EQ(countdown->currentTime, 42);
    countdown->ToggleTime(true);
    EXPECT_NEAR(scene.FramesUntil([&] { return Shown() == "00:41"; }), 1.0, 1.0 + kFrame);
}

TEST_F(TimeHandlerTest, TheFinishEventRuns59SecondsAfterAStartFrom60) {
    scene.Frames(1);
    countdown->StartTime();
    const double took = scene.FramesUntil([&] { return !log.labels.empty(); });
    EXPECT_EQ(Shown(), "00:00");
    // Handed to the event runner at the tick of 59 s; it runs one frame later.
    EXPECT_NEAR(took, 59.0 + kFrame, kFrame + 1e-6);
    scene.Frames(3 * 60);
    EXPECT_EQ(log.labels.size(), 1u) << "the ticks end at zero";
    EXPECT_FALSE(countdown->IsInvoking("CountDown"));
}

TEST_F(TimeHandlerTest, APauseHoldsTheTicks) {
    countdown->StartTime();
    scene.Frames(1);
    platform::Time::TimeScale(0);
    scene.Frames(10 * 60);
    EXPECT_EQ(Shown(), "00:59");
    platform::Time::TimeScale(1);
}

TEST_F(TimeHandlerTest, ARestartDoesNotTickTwiceAsFast) {
    countdown->StartTime();
    scene.Frames(2 * 60);
    countdown->StartTime();
    scene.Frames(1);
    EXPECT_EQ(Shown(), "00:59");
    scene.Frames(10 * 60);
    EXPECT_EQ(Shown(), "00:49");
}

TEST_F(TimeHandlerTest, AFractionalTimeStillFinishesAtZero) {
    catalogue->CurrentLevel.Time = 1.5f;
    countdown->StartTime();
    scene.Frames(3 * 60);
    EXPECT_EQ(Shown(), "00:00");
    EXPECT_EQ(log.labels.size(), 1u);
}

TEST_F(TimeHandlerTest, AHoldStandsTheTimeUntilEveryHolderHasLetGo) {
    platform::SceneObject* panel = scene.Object("Panel");
    platform::SceneObject* dialog = scene.Object("Dialog");
    countdown->StartTime();
    scene.FramesUntil([&] { return Shown() == "00:42"; });
    countdown->Hold(*panel, true);
    countdown->Hold(*panel, true);  // a holder counts once
    countdown->Hold(*dialog, true);
    scene.Frames(3 * 60);
    EXPECT_EQ(Shown(), "00:42");
    countdown->Hold(*panel, false);
    scene.Frames(3 * 60);
    EXPECT_EQ(Shown(), "00:42");  // the dialog still holds it
    EXPECT_TRUE(countdown->isTimerOn);
    EXPECT_TRUE(countdown->Held());

    // A holder that is gone holds nothing: on from where it stood, not from the level's time.
    scene.world.Destroy(dialog);
    scene.Frames(1);
    EXPECT_FALSE(countdown->Held());
    EXPECT_NEAR(scene.FramesUntil([&] { return Shown() == "00:41"; }), 1.0, 1.0 + kFrame);
    EXPECT_FLOAT_EQ(countdown->currentTime, 41);
}

TEST_F(TimeHandlerTest, LettingGoDoesNotSwitchOnACountdownTheLevelSwitchedOff) {
    platform::SceneObject* panel = scene.Object("Panel");
    countdown->StartTime();
    scene.FramesUntil([&] { return Shown() == "00:42"; });
    countdown->Hold(*panel, true);
    countdown->ToggleTime(false);  // the level's end
    countdown->Hold(*panel, false);
    scene.Frames(3 * 60);
    EXPECT_EQ(Shown(), "00:42");
    EXPECT_FALSE(countdown->isTimerOn);
}
