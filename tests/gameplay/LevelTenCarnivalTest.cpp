// Level 10 in the packaged gameplay scene: through its opening and partway to the tractor by
// its timeline, then the farmer and the tractor brought to each of the level's places in turn.
// The crates go on at the barn one by one while the tractor waits, the cakes at the square;
// each stall spot takes its crate off and shows its stall; parked on the green the farmer
// steps down to walk to the baker, who has gone ahead, and the cakes stand on her stall.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/StaticVariables.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace {

const std::string kLevel = "Levels/Level10/";
const std::string kTrailer = "Tractor/HitchedTrailer/";

void StepFor(platform::World& world, double seconds) {
    const double until = world.Clock().time + seconds;
    while (world.Clock().time < until) world.Step(coretest::kFrame);
}

bool Shown(platform::World& world, const std::string& path) {
    platform::SceneObject* o = world.Find(path);
    return o && o->ActiveInHierarchy();
}

// Puts `mover` on the checkpoint at `point` (shown now), as walking or driving there would.
void BringTo(platform::World& world, const char* mover, const std::string& point,
             double wait = 0.5) {
    platform::SceneObject* target = world.Find(kLevel + point);
    ASSERT_TRUE(target && target->ActiveInHierarchy()) << point << " is not shown";
    platform::SceneObject* body = world.Find(mover);
    ASSERT_TRUE(body);
    body->GetTransform().SetPositionAndRotation(target->GetTransform().Position(),
                                                body->GetTransform().Rotation());
    StepFor(world, wait);
}

void CloseHelp(platform::World& world) {
    platform::SceneObject* ok = world.Find("HUD/HelpDialog/OkBtn");
    ASSERT_TRUE(ok && ok->ActiveInHierarchy()) << "no help shown";
    EXPECT_TRUE(presses::Click(*ok));
    StepFor(world, 0.2);
}

}  // namespace

TEST(LevelTenCarnivalTest, CratesGoOnAtTheBarnAndComeOffAsStallsOnTheGreen) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    auto timeline =
        platform::InputTimeline::LoadFile(std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" /
                                              "level10" / "short-of-the-tractor.json",
                                          &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    StaticVariables::CurrentLevel(9);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
    StepFor(world, 31);

    // Into the cab: the trailer behind is empty.
    BringTo(world, "Farmer", "GetIn/CabPoint");
    EXPECT_FALSE(Shown(world, "Farmer"));
    EXPECT_TRUE(Shown(world, "Tractor/HitchedTrailer"));
    for (const char* crate : {"Crate1", "Crate2", "Crate3", "Cakes"})
        EXPECT_FALSE(Shown(world, kTrailer + crate)) << crate;
    CloseHelp(world);

    // At the barn the crates go on one at a time, then the lane opens.
    BringTo(world, "Tractor", "Load/BarnPoint", 0.6);
    EXPECT_FALSE(Shown(world, kTrailer + "Crate1"));
    StepFor(world, 1.2);
    EXPECT_TRUE(Shown(world, kTrailer + "Crate1"));
    EXPECT_FALSE(Shown(world, kTrailer + "Crate3"));
    StepFor(world, 3);
    for (const char* crate : {"Crate1", "Crate2", "Crate3"})
        EXPECT_TRUE(Shown(world, kTrailer + crate)) << crate;
    CloseHelp(world);

    BringTo(world, "Tractor", "Lane/LaneFoot");
    BringTo(world, "Tractor", "Lane/LaneTop");
    BringTo(world, "Tractor", "Lane/Bakery", 2.5);
    EXPECT_TRUE(Shown(world, kTrailer + "Cakes"));
    BringTo(world, "Tractor", "Lane/GreenCorner");
    CloseHelp(world);

    for (int stall = 1; stall <= 3; ++stall) {
        const std::string n = std::to_string(stall);
        SCOPED_TRACE("stall " + n);
        EXPECT_FALSE(Shown(world, kLevel + "Stalls/Stall" + n));
        BringTo(world, "Tractor", "Route/StallSpot" + n);
        EXPECT_TRUE(Shown(world, kLevel + "Stalls/Stall" + n));
        EXPECT_FALSE(Shown(world, kTrailer + "Crate" + n)) << "still aboard";
    }
    CloseHelp(world);

    // Parked: the farmer steps down beside the tractor, the cakes go on the baker's stall.
    BringTo(world, "Tractor", "MeetBaker/ParkPoint");
    EXPECT_TRUE(Shown(world, "Farmer"));
    EXPECT_FALSE(Shown(world, "Tractor/Driver00"));
    EXPECT_FALSE(Shown(world, kTrailer + "Cakes"));
    EXPECT_TRUE(Shown(world, kLevel + "Stalls/Stall1/Cakes"));
    EXPECT_TRUE(Shown(world, kLevel + "MeetBaker/BakerPoint"));
    platform::SceneObject* baker = world.Find(kLevel + "Baker");
    ASSERT_TRUE(baker);
    EXPECT_GT(baker->GetTransform().Position().z, 180.0f) << "the baker is not on the green";

    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
