// Level 1 in the packaged gameplay scene: the opening, in which the neighbour walks up and
// greets the farmer and the farmer answers, each voiced line shown while its clip plays, behind
// the objective panel; and the complete sequence at the end, whose wave's clip event completes
// the level.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

TEST(LevelOneSequenceTest, TheLevelPlaysItsVoicedOpeningAndItsCompleteSequence) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    // The objective closed once it shows, then a walk that finishes nothing.
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level01" / "walk-only.json",
        &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    StaticVariables::CurrentLevel(0);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
    auto player =
        platform::AssetDatabase::Instance().Load<platform::Template>("SoundPlayer", error);
    ASSERT_TRUE(player) << error;
    world.Instantiate(*player);
    ASSERT_TRUE(SoundHandler::Instance && UIHandler::Instance);
    const platform::AudioSource& voice = *SoundHandler::Instance->VoiceOverSource;
    platform::SceneObject* chatLine = world.Find("HUD/HUDCanvas/ChatLine");
    ASSERT_TRUE(chatLine);
    const auto lineText = [&] { return chatLine->GetComponent<platform::Text>()->GetText(); };

    struct Seen {
        std::string text;
        double from = -1, to = -1;
    };
    std::vector<Seen> lines;  // each text the chat line showed, and when
    double openingCameraOn = -1, openingCameraOff = -1, objectiveShown = -1;
    double outroShown = -1, completed = -1;
    const auto step = [&] {
        world.Step(coretest::kFrame);
        const double now = world.Clock().time;
        const std::string text = lineText();
        if (!text.empty() &&
            (lines.empty() || lines.back().to >= 0 || text.rfind(lines.back().text, 0) != 0))
            lines.push_back({text, now});
        if (!lines.empty() && lines.back().to < 0) {
            if (text.empty())
                lines.back().to = now;
            else
                lines.back().text = text;
        }
        const bool cameraOn = world.Find("Levels/Level01/OpeningRig/OpeningCamera") != nullptr;
        if (openingCameraOn < 0 && cameraOn) openingCameraOn = now;
        if (openingCameraOn >= 0 && openingCameraOff < 0 && !cameraOn) openingCameraOff = now;
        if (objectiveShown < 0 && UIHandler::Instance->ObjectivePanel->ActiveSelf())
            objectiveShown = now;
        if (outroShown < 0 && world.Find("Levels/Level01/Outro")) outroShown = now;
        if (completed < 0 && UIHandler::Instance->CompletePanel->ActiveSelf()) completed = now;
    };
    for (int frame = 0; frame < static_cast<int>(20.0 / coretest::kFrame); ++frame) step();

    // The walk up (4 s, its clip event at 3.9 s), then the two voiced lines, each shown as
    // long as its clip (the player's in the first voice); the camera goes back to the farmer
    // once the answer has been said.
    EXPECT_EQ(coretest::Plays(voice, "voice_level01_neighbour_morning"), 1);
    EXPECT_EQ(coretest::Plays(voice, "voice_level01_player_on_it_0"), 1);
    EXPECT_EQ(coretest::Plays(voice, "voice_level01_player_on_it_1"), 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Morning! Plough the south field before the rain.");
    EXPECT_NEAR(lines[0].from - openingCameraOn, 3.9, 3 * coretest::kFrame);
    EXPECT_NEAR(lines[0].to - lines[0].from, 3.60, 2 * coretest::kFrame);
    EXPECT_EQ(lines[1].text, "Leave it to me. I'll fetch the tractor.");
    EXPECT_NEAR(lines[1].to - lines[1].from, 3.02, 2 * coretest::kFrame);
    ASSERT_GT(openingCameraOff, 0);
    EXPECT_NEAR(openingCameraOff, lines[1].to, 3 * coretest::kFrame);
    ASSERT_GT(objectiveShown, 0);
    EXPECT_LT(objectiveShown, lines[0].from) << "the objective is up as the opening plays";
    EXPECT_LT(outroShown, 0);
    EXPECT_LT(completed, 0);

    // The level's last step: the neighbour shows, cheers in type and waves; the wave's end
    // completes the level.
    ASSERT_TRUE(GameManager::Instance);
    GameManager::Instance->LevelCompleteAnim();
    for (int frame = 0; frame < static_cast<int>(5.0 / coretest::kFrame); ++frame) step();
    ASSERT_GT(outroShown, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "STRAIGHT FURROWS, AND BEFORE THE RAIN! THANK YOU.");
    EXPECT_NEAR(lines[2].from, outroShown, 2 * coretest::kFrame);
    EXPECT_EQ(world.Find("Levels/Level01/OpeningRig"), nullptr) << "the opening's neighbour went";
    ASSERT_GT(completed, 0);
    EXPECT_NEAR(completed - outroShown, 2.3, 3 * coretest::kFrame);
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
