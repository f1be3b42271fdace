// Screen fades: the overlay each reason starts, the list its covered moment runs, the
// game-start fade of the first frame, and a newer reason replacing an older one.

#include <gtest/gtest.h>

#include "gameplay/FadeHandler.h"
#include "tests/gameplay/CoreSceneKit.h"

using coretest::CoreScene;
using coretest::Logged;
using coretest::RunLog;

namespace {

// Puts one event in each of the handler's lists, labelled after that list, so the log tells which
// list the handler chose.
struct FadeScene : CoreScene {
    FadeScene() {
        fade = Object("Fade")->AddComponent<FadeHandler>();
        fade->GameStartEvents = {Logged(log, "GameStart")};
        fade->TaskEvents = {Logged(log, "Task")};
        fade->AnimEvents = {Logged(log, "Anim")};
        fade->CompleteEvents = {Logged(log, "LevelComplete")};
        fade->FailEvents = {Logged(log, "LevelFail")};
        fade->RespawnEvents = {Logged(log, "Respawn")};
        fade->CutWoodEvents = {Logged(log, "CutWood")};
    }
    // The first frame has already started the game-start fade. Both overlays are cleared so that
    // one found active afterwards comes from the ShowFade call under test.
    void HideOverlays() {
        hud->GameStartFade->SetActive(false);
        hud->TaskFade->SetActive(false);
    }
    FadeHandler* fade = nullptr;
    RunLog log;
};

}  // namespace

TEST(FadeHandlerTest, TheFirstFrameStartsTheGameStartFade) {
    FadeScene scene;
    scene.Wake();
    EXPECT_EQ(scene.fade->reason, FadeReason::GameStart);
    EXPECT_TRUE(scene.hud->GameStartFade->ActiveSelf());
    EXPECT_FALSE(scene.hud->TaskFade->ActiveSelf());
    // The test calls the covered moment itself. The list's event has a delay of 0, so it runs one
    // frame later.
    scene.fade->DoFadeWork();
    scene.Frames(1);
    EXPECT_EQ(scene.log.labels, std::vector<std::string>{"GameStart"});
}

TEST(FadeHandlerTest, EachReasonShowsItsOverlayAndRunsItsList) {
    struct Case {
        int reason;
        bool gameStartOverlay, taskOverlay;
        const char* runs;  // null: nothing
    };
    // Only reason 0 uses the game-start overlay; 1 to 6 share the other one and differ in the list
    // they run. 7 and -1 show and run nothing, yet the value is still stored in reason.
    const Case cases[] = {
        {0, true, false, "GameStart"}, {1, false, true, "Task"},
        {2, false, true, "Anim"},      {3, false, true, "LevelComplete"},
        {4, false, true, "LevelFail"}, {5, false, true, "Respawn"},
        {6, false, true, "CutWood"},   {7, false, false, nullptr},
        {-1, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so no overlay or log entry carries over from the previous
        // reason.
        FadeScene scene;
        scene.Wake();
        scene.HideOverlays();
        scene.fade->ShowFade(c.reason);
        EXPECT_EQ(static_cast<int>(scene.fade->reason), c.reason);
        EXPECT_EQ(scene.hud->GameStartFade->ActiveSelf(), c.gameStartOverlay) << c.reason;
        EXPECT_EQ(scene.hud->TaskFade->ActiveSelf(), c.taskOverlay) << c.reason;
        scene.fade->DoFadeWork();
        EXPECT_TRUE(scene.log.labels.empty());  // through the event runner: not within the call
        scene.Frames(2);
        if (c.runs)
            EXPECT_EQ(scene.log.labels, std::vector<std::string>{c.runs}) << c.reason;
        else
            EXPECT_TRUE(scene.log.labels.empty()) << c.reason;
    }
}

// Task and Respawn show the same overlay, so only the log can tell them apart. Its single entry
// shows that the replaced reason's list is dropped, not queued before the newer one.
TEST(FadeHandlerTest, ANewerReasonReplacesTheOlderBeforeTheCoveredMoment) {
    FadeScene scene;
    scene.Wake();
    scene.HideOverlays();
    scene.fade->ShowFade(FadeReason::Task);
    scene.fade->ShowFade(FadeReason::Respawn);
    scene.fade->DoFadeWork();
    scene.Frames(2);
    EXPECT_EQ(scene.log.labels, std::vector<std::string>{"Respawn"});
}
