// Level 5 in the packaged gameplay scene, played in process as a player plays it: the pieces
// of each strike on the forester's block fall to the ground and stay there, and the farmer's
// arms reach forward to the udder while the milk button is held; and the animals idle in
// levels 5 and 6.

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
#include "tests/gameplay/ChoreLevelPlay.h"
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

void ExpectArmsReach(platform::SceneObject& farmer, float least, float most) {
    for (const char* side : {"ArmL", "ArmR"}) {
        platform::SceneObject* arm = ActiveBelow(farmer, side);
        ASSERT_TRUE(arm) << side;
        EXPECT_GE(ArmReach(*arm), least) << side;
        EXPECT_LE(ArmReach(*arm), most) << side;
    }
}

constexpr const char* kAxeButton = "HUD/HUDCanvas/HitAxeBtn";
constexpr const char* kMilkButton = "HUD/HUDCanvas/MilkBtn";
constexpr const char* kHelpOk = "HUD/HelpDialog/OkBtn";

}  // namespace

TEST(LevelFiveMotionTest, PiecesRestOnTheGroundAndTheFarmerMilksWithHisArms) {
    chorelevel::ChoreLevelPlay play(4);
    ASSERT_TRUE(play.Loaded() && AxeHandler::Instance);
    ASSERT_TRUE(play.Answer("HUD/ObjectivePanel/OkBtn", 30));
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToWood/TrackPoint"));
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToWood/BlockPoint"));
    // The forester has his word first; then the axe.
    ASSERT_TRUE(play.Answer(kHelpOk));

    // A swing each time the button is back, until the walk to the cow begins.
    int swings = 0;
    const bool split = play.StepUntil(
        [&] {
            if (play.Shown("Levels/Level05/ToCow")) return true;
            if (platform::SceneObject* axe = play.Shown(kAxeButton); axe && !play.Shown(kHelpOk)) {
                // Under the fade between swings the press does not land.
                if (platform::UIEvents::Click(*axe)) ++swings;
            }
            return false;
        },
        60);
    ASSERT_TRUE(split);
    EXPECT_EQ(swings, 6);

    // Six strikes, four pieces each, all lying still around the block in the wood.
    play.Step(2);
    platform::SceneObject* block = AxeHandler::Instance->Wood->Parent();
    ASSERT_TRUE(block);
    const platform::Vector3 blockAt = block->GetTransform().Position();
    EXPECT_LT(platform::Vector3::Distance(blockAt, {-95, 0, 44.5f}), 0.01f);
    int copies = 0;
    for (size_t i = 0; i < block->ChildCount(); ++i) {
        platform::SceneObject* pieces = block->Child(i);
        if (pieces->Name() != "WoodPieces") continue;
        ++copies;
        ASSERT_EQ(pieces->ChildCount(), 4u);
        for (size_t p = 0; p < pieces->ChildCount(); ++p) {
            const platform::SceneObject& piece = *pieces->Child(p);
            const platform::Vector3 at = piece.GetTransform().Position();
            SCOPED_TRACE(piece.Name());
            // On the ground, or on the pieces split before them.
            EXPECT_GT(at.y, -0.05f);
            EXPECT_LT(at.y, 0.8f);
            EXPECT_LT(platform::Vector3::Distance(at, blockAt), 5.0f);
            const auto* body = piece.GetComponent<platform::Rigidbody>();
            ASSERT_TRUE(body);
            EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
        }
    }
    EXPECT_EQ(copies, 6);

    ASSERT_TRUE(play.Answer(kHelpOk));
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToCow/EastPoint"));
    ASSERT_TRUE(play.ArriveAt("Levels/Level05/ToCow/CowPoint"));
    ASSERT_TRUE(play.Answer(kHelpOk));
    {
        SCOPED_TRACE("at the cow, before milking");
        ExpectArmsReach(play.Farmer(), -0.2f, 0.2f);
    }
    ASSERT_TRUE(presses::Press(*play.Shown(kMilkButton)));
    for (int after : {2, 4}) {
        play.Step(2);
        SCOPED_TRACE("milking for " + std::to_string(after) + " s");
        ExpectArmsReach(play.Farmer(), 0.45f, 0.8f);
    }
    EXPECT_TRUE(presses::Release(*play.Shown(kMilkButton)));
}

namespace {

// Degrees a part is turned from its rest, which is square with the body.
float DegreesFromRest(const platform::SceneObject& part) {
    return platform::Quaternion::Angle(part.GetTransform().LocalRotation(),
                                       platform::Quaternion::Identity());
}

struct Animal {
    int level;             // 0-based
    const char* timeline;  // under tests/data/levels/; none: nothing pressed
    const char* path;      // the animal, from the scene's root
    float headFrom;        // the least its head reaches from rest while idling, degrees
};

}  // namespace

// The animals on screen idle as the levels play: the head and the tail move off their rest
// and back, on game time, whatever the player does.
TEST(LevelFiveMotionTest, AnimalsMoveTheirHeadsAndTailsAsTheLevelsPlay) {
    const Animal animals[] = {
        {4, nullptr, "Levels/Level05/MilkCow/PastureCow", 30},                    // grazing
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
        std::shared_ptr<platform::InputTimeline> presses;
        if (animal.timeline) {
            std::string error;
            auto timeline = platform::InputTimeline::LoadFile(
                std::filesystem::path(TILLBROOK_TEST_DATA) / "levels" / animal.timeline, &error);
            ASSERT_TRUE(timeline) << error;
            presses = std::make_shared<platform::InputTimeline>(*timeline);
        }
        platform::InstallInput(world, nullptr, presses);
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
