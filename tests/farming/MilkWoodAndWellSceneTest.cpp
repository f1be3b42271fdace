// The three chores played from scene data by an input timeline, as a player plays them:
// the axe button tapped whenever it shows, the milk and well buttons held. Each chore's
// completion runs once, at the time its rhythm gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "farming/AxeHandler.h"
#include "farming/Cow.h"
#include "farming/MilkHandler.h"
#include "farming/WaterWellHandler.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "farming" / "chores";
constexpr double kFrame = coretest::kFrame;

std::string TextOf(const platform::World& world, const char* path) {
    platform::SceneObject* o = world.Find(path);
    auto* text = o ? o->GetComponent<platform::Text>() : nullptr;
    return text ? text->GetText() : "<none>";
}

}  // namespace

TEST(MilkWoodAndWellSceneTest, APlayerDoesTheThreeChoresFromTheHud) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::SceneLibrary library{kPackage};
    world.SetSceneSource(&library);
    platform::InstallPhysics(world);
    std::string error;
    auto timeline = platform::InputTimeline::LoadFile(kPackage / "chores_timeline.json", &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    std::vector<std::string> errors;
    ASSERT_TRUE(library.Validate("Chores", errors)) << ::testing::PrintToString(errors);
    ASSERT_TRUE(world.LoadSceneNow("Chores"));

    // What the completion lists run, logged beside the scene's own entries.
    coretest::RunLog log;
    ASSERT_TRUE(AxeHandler::Instance && WaterWellHandler::Instance && MilkHandler::Instance);
    AxeHandler::Instance->OnComplete.push_back(coretest::Logged(log, "wood"));
    WaterWellHandler::Instance->OnComplete.push_back(coretest::Logged(log, "well"));
    world.Find("Cow")->GetComponent<Cow>()->OnComplete.push_back(coretest::Logged(log, "milk"));

    double started = -1;  // the game-start fade's events started the chores
    std::vector<double> strikes;
    bool logShown = true;
    for (int frame = 0; frame < static_cast<int>(14.0 / kFrame); ++frame) {
        world.Step(kFrame);
        if (started < 0 && TextOf(world, "HUD/HUDCanvas/MilkText") == "0%")
            started = world.Clock().time;
        const bool shown = world.Find("Yard/Log") != nullptr;
        if (logShown && !shown) strikes.push_back(world.Clock().time);
        logShown = shown;
    }
    ASSERT_GT(started, 0);

    // Wood: a strike 0.55 s into each swing; the last one's turn ends when the fade has
    // covered the screen, 1.5 s after its strike, and the events run a frame after that.
    ASSERT_EQ(strikes.size(), 3u);
    const double taps[] = {1.0, 3.5, 6.0};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(strikes[i] - taps[i], 0.55, 2 * kFrame) << i;
    EXPECT_NEAR(log.TimeOf("wood") - strikes[2], 1.5, 3 * kFrame);
    EXPECT_EQ(AxeHandler::Instance->Strikes(), 3);
    EXPECT_FALSE(world.Find("HUD/HUDCanvas/HitAxeBtn"));
    EXPECT_NEAR(
        world.Find("HUD/HUDCanvas/FarmingFill")->GetComponent<platform::Image>()->FillAmount(),
        1.0f, 1e-6f);

    // Milk and well tick every 0.5 s from the start; the first held tick is the one at
    // 0.5 s. The twentieth held tick, 9.5 s later, milks the cow; the well's check comes on
    // the tick after its fill is full.
    EXPECT_NEAR(log.TimeOf("milk") - started, 10.0 + kFrame, kFrame + 1e-6);
    EXPECT_NEAR(log.TimeOf("well") - started, 10.5 + kFrame, kFrame + 1e-6);
    EXPECT_EQ(TextOf(world, "HUD/HUDCanvas/MilkText"), "100%");
    EXPECT_EQ(TextOf(world, "HUD/HUDCanvas/WellText"), "100%");

    EXPECT_EQ(log.Count("wood"), 1u);
    EXPECT_EQ(log.Count("milk"), 1u);
    EXPECT_EQ(log.Count("well"), 1u);
    EXPECT_TRUE(world.Find("WoodDone") && world.Find("MilkDone") && world.Find("WellDone"));
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
