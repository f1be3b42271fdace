// The openings of the goods and crops levels in the packaged gameplay scene: the caller waves
// (his clip event moves the sequence on), says his line aloud and the farmer answers, each line
// on the chat line for as long as its clip and each seen through its own camera; only then do
// the objective panel and the countdown come, and the follow camera takes over again.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "gameplay/UIHandler.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

struct Opening {
    int level;             // 0-based
    const char* timeline;  // under tests/data/levels/, closing the objective panel at 16 s
    const char* callerClip;
    const char* callerLine;
    const char* callerCamera;
    const char* answerClip;  // the first voice's
    const char* answerLine;
    const char* answerCamera;
};

struct Shown {
    std::string text;
    std::string camera;  // the main camera's object when the line came
    double from = -1, to = -1;
};

std::string MainCameraName() {
    const platform::Camera* camera = platform::Camera::Main().Get();
    return camera ? camera->GameObject().Name() : "";
}

}  // namespace

TEST(HaulingOpeningsTest, TheCallAndTheAnswerComeBeforeTheObjective) {
    const Opening openings[] = {
        {3, "level04/time-out.json", "voice_level04_trader_call",
         "Milk, logs and a crate for the market, please!", "MarketCam",
         "voice_level04_player_answer_0", "I'll load the trailer and drive up.", "YardCam"},
        {8, "level09/time-out.json", "voice_level09_farmhand_bales",
         "The bales are waiting at the Far Field.", "FieldCam", "voice_level09_player_hitch_0",
         "I'll hitch the trailer and come.", "YardCam"},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.timeline);
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
        coretest::ScopedDataFolder dataFolder;
        platform::World world;
        platform::InstallPhysics(world);
        std::string error;
        auto timeline = platform::InputTimeline::LoadFile(
            std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / o.timeline, &error);
        ASSERT_TRUE(timeline) << error;
        platform::InstallInput(world, nullptr,
                               std::make_shared<platform::InputTimeline>(*timeline));
        platform::SceneLibrary library(platform::PackageRoot());
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(o.level);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        auto player =
            platform::AssetDatabase::Instance().Load<platform::Template>("SoundPlayer", error);
        ASSERT_TRUE(player) << error;
        world.Instantiate(*player);
        ASSERT_TRUE(SoundHandler::Instance && UIHandler::Instance);
        const platform::AudioSource& voice = *SoundHandler::Instance->VoiceOverSource;
        platform::SceneObject* chatLine = world.Find("HUD/HUDCanvas/ChatLine");
        ASSERT_TRUE(chatLine);
        platform::Text* time = UIHandler::Instance->TimeText.Get();
        ASSERT_TRUE(time);

        std::vector<Shown> lines;
        double objectiveAt = -1;
        std::string objectiveCamera, timeAtObjective;
        for (int frame = 0; frame < static_cast<int>(20.0 / coretest::kFrame); ++frame) {
            world.Step(coretest::kFrame);
            const double now = world.Clock().time;
            const std::string text = chatLine->GetComponent<platform::Text>()->GetText();
            if (!text.empty() && (lines.empty() || lines.back().to >= 0))
                lines.push_back({text, MainCameraName(), now});
            if (!lines.empty() && lines.back().to < 0 && text.empty()) lines.back().to = now;
            if (objectiveAt < 0 && UIHandler::Instance->ObjectivePanel->ActiveSelf()) {
                objectiveAt = now;
                objectiveCamera = MainCameraName();
            }
            // Half a second on, the panel still up: the count shown and standing.
            if (objectiveAt > 0 && timeAtObjective.empty() && now >= objectiveAt + 0.5)
                timeAtObjective = time->GetText();
        }

        EXPECT_EQ(coretest::Plays(voice, o.callerClip), 1);
        EXPECT_EQ(coretest::Plays(voice, o.answerClip), 1);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, o.callerLine);
        EXPECT_EQ(lines[0].camera, o.callerCamera);
        EXPECT_EQ(lines[1].text, o.answerLine);
        EXPECT_EQ(lines[1].camera, o.answerCamera);
        // The caller's wave comes first: his line starts at its clip event, not at once.
        EXPECT_GT(lines[0].from, 2.0);
        // The objective once the answer is over, and the farmer's own camera with it.
        ASSERT_GT(objectiveAt, 0);
        EXPECT_GE(objectiveAt, lines[1].to);
        EXPECT_LT(objectiveAt - lines[1].to, 0.2);
        EXPECT_EQ(objectiveCamera, "MainCamera");
        // The countdown starts full once the opening is over.
        EXPECT_EQ(timeAtObjective, "03:40");
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
    }
}
