// Level 6 in the packaged gameplay scene: through its opening and out to the meadow by its
// timeline, then the horse brought to each of the level's places in turn. Each cow reached
// leaves her grazing spot and walks on behind the horse; through the gate the herd stands in
// the pen, and the vet has gone ahead to wait there.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace {

constexpr const char* kLevel = "Levels/Level06/";

void StepFor(platform::World& world, double seconds) {
    const double until = world.Clock().time + seconds;
    while (world.Clock().time < until) world.Step(coretest::kFrame);
}

bool Shown(platform::World& world, const std::string& path) {
    platform::SceneObject* o = world.Find(path);
    return o && o->ActiveInHierarchy();
}

// Puts the horse on the checkpoint at `path` (shown now), as riding there would.
void RideTo(platform::World& world, const std::string& path) {
    platform::SceneObject* point = world.Find(path);
    ASSERT_TRUE(point && point->ActiveInHierarchy()) << path << " is not shown";
    platform::SceneObject* horse = world.Find("Horse");
    ASSERT_TRUE(horse);
    horse->GetTransform().SetPositionAndRotation(point->GetTransform().Position(),
                                                 horse->GetTransform().Rotation());
    StepFor(world, 0.5);
}

void CloseHelp(platform::World& world) {
    platform::SceneObject* ok = world.Find("HUD/HelpDialog/OkBtn");
    ASSERT_TRUE(ok && ok->ActiveInHierarchy()) << "no help shown";
    EXPECT_TRUE(presses::Click(*ok));
    StepFor(world, 0.2);
}

}  // namespace

TEST(LevelSixHerdTest, GatheredCowsFollowTheHorseIntoThePenWhereTheVetWaits) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level06" / "to-the-meadow.json",
        &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    StaticVariables::CurrentLevel(5);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));

    // The timeline has ridden to the meadow's edge and closed the help for gathering.
    StepFor(world, 42);
    ASSERT_TRUE(world.Find(std::string(kLevel) + "Herd"));
    platform::SceneObject& herd = *world.Find(std::string(kLevel) + "Herd");
    ASSERT_EQ(herd.ChildCount(), 3u);

    const struct {
        const char* checkpoint;
        const char* follower;
    } cows[] = {
        {"Gather/NorthCow", "Horse/DroveCow1"},
        {"Gather/EastCow", "Horse/DroveCow2"},
        {"Gather/SouthCow", "Horse/DroveCow3"},
    };
    for (size_t i = 0; i < std::size(cows); ++i) {
        SCOPED_TRACE(cows[i].checkpoint);
        EXPECT_TRUE(herd.Child(i)->ActiveInHierarchy());
        EXPECT_FALSE(Shown(world, cows[i].follower));
        RideTo(world, std::string(kLevel) + cows[i].checkpoint);
        EXPECT_FALSE(herd.Child(i)->ActiveInHierarchy()) << "still grazing";
        EXPECT_TRUE(Shown(world, cows[i].follower)) << "not behind the horse";
        // The ones gathered before walk on too.
        for (size_t j = 0; j < i; ++j) EXPECT_TRUE(Shown(world, cows[j].follower));
    }
    CloseHelp(world);

    // The vet has gone ahead to the pen.
    platform::SceneObject* vet = world.Find(std::string(kLevel) + "Vet");
    ASSERT_TRUE(vet);
    EXPECT_GT(vet->GetTransform().Position().x, 60.0f);
    EXPECT_LT(vet->GetTransform().Position().x, 80.0f);

    for (const char* point : {"ToPen/PenCorner", "ToPen/PenGate"}) {
        RideTo(world, std::string(kLevel) + point);
        EXPECT_FALSE(Shown(world, std::string(kLevel) + "PenCows")) << point;
        EXPECT_TRUE(Shown(world, "Horse/DroveCow1")) << point;
    }
    RideTo(world, std::string(kLevel) + "ToPen/InThePen");
    EXPECT_TRUE(Shown(world, std::string(kLevel) + "PenCows"));
    for (const auto& cow : cows) EXPECT_FALSE(Shown(world, cow.follower)) << cow.follower;
    CloseHelp(world);
    EXPECT_TRUE(Shown(world, std::string(kLevel) + "MeetVet/VetPoint"));

    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
