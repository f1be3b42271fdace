// Level 1 in the packaged gameplay scene, played by its timeline: the neighbour's voiced
// greeting and the farmer's answer at the start, each line shown while its clip plays, and
// the complete sequence at the end, whose wave's clip event completes the level.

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
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

TEST(LevelOneSequenceTest, TheLevelPlaysItsVoicedChatAndItsCompleteSequence) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level01" / "play.json", &error);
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
    double outroShown = -1, completed = -1;
    for (int frame = 0; frame < static_cast<int>(45.0 / coretest::kFrame); ++frame) {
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
        if (outroShown < 0 && world.Find("Levels/Level01/Outro")) outroShown = now;
        if (completed < 0 && UIHandler::Instance->CompletePanel->ActiveSelf()) completed = now;
    }

    // The two voiced lines, each shown as long as its clip (the player's in the first voice),
    // then the typed cheer, left on the line.
    EXPECT_EQ(coretest::Plays(voice, "voice_neighbour_morning"), 1);
    EXPECT_EQ(coretest::Plays(voice, "voice_player_on_it_0"), 1);
    EXPECT_EQ(coretest::Plays(voice, "voice_player_on_it_1"), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Morning! The south field wants ploughing before the rain.");
    EXPECT_NEAR(lines[0].to - lines[0].from, 4.14, 2 * coretest::kFrame);
    EXPECT_EQ(lines[1].text, "Leave it to me. The tractor is ready.");
    EXPECT_NEAR(lines[1].to - lines[1].from, 2.88, 2 * coretest::kFrame);
    EXPECT_EQ(lines[2].text, "WELL PLOUGHED! SEE YOU TOMORROW.");

    // The field done, the neighbour shows and waves; the wave's end completes the level.
    ASSERT_GT(outroShown, 0);
    EXPECT_NEAR(lines[2].from, outroShown, 2 * coretest::kFrame);
    EXPECT_NEAR(completed - outroShown, 2.3, 3 * coretest::kFrame);
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
