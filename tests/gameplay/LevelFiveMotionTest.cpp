// Level 5 in the packaged gameplay scene, played by its timeline as a player plays it: the
// pieces of each strike fall to the yard and stay there and the farmer's arms reach forward
// to the udder while the milk button is held; and the animals idle in levels 5 and 6.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "farming/AxeHandler.h"
#include "gameplay/GameManager.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

// The first active object of that name below `root`, depth first.
platform::SceneObject* ActiveBelow(platform::SceneObject& root, const std::string& name) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        platform::SceneObject* child = root.Child(i);
        if (!child->ActiveInHierarchy()) continue;
        if (child->Name() == name) return child;
        if (platform::SceneObject* found = ActiveBelow(*child, name)) return found;
    }
    return nullptr;
}

// How far forward the arm's hand is swung from hanging straight down, in its parent's frame
// (0 hanging, 1 held straight out forward).
float ArmReach(const platform::SceneObject& arm) {
    return (arm.GetTransform().LocalRotation() * platform::Vector3{0, -1, 0}).z;
}

struct Sample {
    double at;         // seconds of game time
    const char* what;  // what the player is doing then
    float minReach, maxReach;
};

}  // namespace

TEST(LevelFiveMotionTest, PiecesRestOnTheYardAndTheFarmerMilksWithHisArms) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::InstallPhysics(world);
    std::string error;
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / "level05" / "play.json", &error);
    ASSERT_TRUE(timeline) << error;
    platform::InstallInput(world, nullptr, std::make_shared<platform::InputTimeline>(*timeline));
    platform::SceneLibrary library(platform::PackageRoot());
    world.SetSceneSource(&library);
    StaticVariables::CurrentLevel(4);
    ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
    ASSERT_TRUE(GameManager::Instance && AxeHandler::Instance);
    platform::SceneObject* yard = AxeHandler::Instance->Wood->Parent();
    ASSERT_TRUE(yard);

    // The milk button is held from 28 s until the pail is full, ten seconds later.
    const Sample samples[] = {
        {27.7, "walked to the cow", -0.2f, 0.2f},
        {30.0, "milking", 0.45f, 0.8f},
        {35.0, "milking", 0.45f, 0.8f},
    };
    size_t next = 0;
    while (next < std::size(samples)) {
        world.Step(coretest::kFrame);
        if (world.Clock().time < samples[next].at) continue;
        const Sample& s = samples[next++];
        SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(s.at) + " s");
        platform::SceneObject* farmer = GameManager::Instance->MainPlayer.Get();
        ASSERT_TRUE(farmer);
        for (const char* side : {"ArmL", "ArmR"}) {
            platform::SceneObject* arm = ActiveBelow(*farmer, side);
            ASSERT_TRUE(arm) << side;
            EXPECT_GE(ArmReach(*arm), s.minReach) << side;
            EXPECT_LE(ArmReach(*arm), s.maxReach) << side;
        }
        if (s.at < 28) {
            // Four strikes, four pieces each, all lying still on the yard beside the block.
            int copies = 0;
            for (size_t i = 0; i < yard->ChildCount(); ++i) {
                platform::SceneObject* pieces = yard->Child(i);
                if (pieces->Name() != "WoodPieces") continue;
                ++copies;
                ASSERT_EQ(pieces->ChildCount(), 4u);
                for (size_t p = 0; p < pieces->ChildCount(); ++p) {
                    const platform::SceneObject& piece = *pieces->Child(p);
                    const platform::Vector3 at = piece.GetTransform().Position();
                    SCOPED_TRACE(piece.Name());
                    EXPECT_GT(at.y, -0.05f);
                    EXPECT_LT(at.y, 0.3f);
                    EXPECT_LT(platform::Vector3::Distance(at, yard->GetTransform().Position()),
                              5.0f);
                    const auto* body = piece.GetComponent<platform::Rigidbody>();
                    ASSERT_TRUE(body);
                    EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
                }
            }
            EXPECT_EQ(copies, 4);
        }
    }
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}

namespace {

// Degrees a part is turned from its rest, which is square with the body.
float DegreesFromRest(const platform::SceneObject& part) {
    return platform::Quaternion::Angle(part.GetTransform().LocalRotation(),
                                       platform::Quaternion::Identity());
}

struct Animal {
    int level;             // 0-based
    const char* timeline;  // under tests/data/levels/
    const char* path;      // the animal, from the scene's root
    float headFrom;        // the least its head reaches from rest while idling, degrees
};

}  // namespace

// The animals on screen idle as the levels play: the head and the tail move off their rest
// and back, on game time, whatever the player does.
TEST(LevelFiveMotionTest, AnimalsMoveTheirHeadsAndTailsAsTheLevelsPlay) {
    const Animal animals[] = {
        {4, "level05/play.json", "Levels/Level05/MilkCow/PastureCow", 30},        // grazing
        {5, "level06/to-the-meadow.json", "Levels/Level06/Herd/PastureCow", 30},  // grazing
        {5, "level06/to-the-meadow.json", "Horse/HorseModel", 8},                 // ridden
    };
    for (const Animal& animal : animals) {
        SCOPED_TRACE(animal.path);
        coretest::ResetProcessState();
        platform::UIEvents::Reset();
        coretest::ScopedDataFolder dataFolder;
        platform::World world;
        platform::InstallPhysics(world);
        std::string error;
        auto timeline = platform::InputTimeline::LoadFile(
            std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / animal.timeline, &error);
        ASSERT_TRUE(timeline) << error;
        platform::InstallInput(world, nullptr,
                               std::make_shared<platform::InputTimeline>(*timeline));
        platform::SceneLibrary library(platform::PackageRoot());
        world.SetSceneSource(&library);
        StaticVariables::CurrentLevel(animal.level);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        float head = 0, tail = 0, headLeast = 1e9f;
        bool seen = false;
        for (int frame = 0; frame < static_cast<int>(8.0 / coretest::kFrame); ++frame) {
            world.Step(coretest::kFrame);
            platform::SceneObject* body = world.Find(animal.path);
            if (!body) continue;
            seen = true;
            platform::SceneObject* headPart = body->FindChild("Head");
            platform::SceneObject* tailPart = body->FindChild("Tail");
            ASSERT_TRUE(headPart && tailPart);
            const float now = DegreesFromRest(*headPart);
            head = std::max(head, now);
            headLeast = std::min(headLeast, now);
            tail = std::max(tail, DegreesFromRest(*tailPart));
        }
        ASSERT_TRUE(seen);
        EXPECT_GE(head, animal.headFrom);
        EXPECT_LT(headLeast, 2.0f);  // and back up again
        EXPECT_GE(tail, 8.0f);
    }
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}
