// Task lists and the task sequencer: cursors, jumps, which list a level kind picks, and that
// steps always run through the event runner (one frame later at the earliest).

#include <gtest/gtest.h>

#include "gameplay/LevelHandler.h"
#include "gameplay/TaskFunction.h"
#include "gameplay/TaskHandler.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instances are reached statically and are not tied to one test's world, so they are
        // cleared before the new components are added.
        LevelHandler::Instance.Reset();
        TaskHandler::Instance.Reset();
        platform::World::BuildScope scope(scene.world);
        catalogue = scene.Object("Levels")->AddComponent<LevelHandler>();
        catalogue->CurrentLevel.Type = LevelType::WaterField;
        sequencer = scene.Object("Tasks")->AddComponent<TaskHandler>();
        watering = scene.Object("Watering")->AddComponent<TaskFunction>();
        watering->GameplayTasks = {Logged(log, "water 0"), Logged(log, "water 1")};
        ploughing = scene.Object("Ploughing")->AddComponent<TaskFunction>();
        ploughing->GameplayTasks = {Logged(log, "plough 0")};
        // The third entry repeats the WaterField kind but points at the ploughing list, so a
        // lookup that went past the first match would log "plough 0".
        sequencer->Levels = {{"Plough", LevelType::PlowField, ploughing},
                             {"Water", LevelType::WaterField, watering},
                             {"Water again", LevelType::WaterField, ploughing}};
    }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    LevelHandler* catalogue = nullptr;
    TaskHandler* sequencer = nullptr;
    TaskFunction* watering = nullptr;
    TaskFunction* ploughing = nullptr;
};

}  // namespace

TEST_F(TaskTest, PerformActionWalksTheFirstListOfTheLevelsKind) {
    scene.Frames(1);
    // The watering list has two steps, so the third call has nothing left to run and the log stays
    // as it was.
    const std::vector<std::vector<std::string>> expected = {
        {"water 0"}, {"water 0", "water 1"}, {"water 0", "water 1"}};
    for (size_t call = 0; call < expected.size(); ++call) {
        const size_t before = log.labels.size();
        sequencer->PerformAction();
        EXPECT_EQ(log.labels.size(), before) << "never within the call";
        scene.Frames(1);
        EXPECT_EQ(log.labels, expected[call]) << "after call " << call;
    }
    // The cursor counts calls, not steps run: three calls on a two-step list leave it at 3, one
    // past the end index.
    EXPECT_EQ(watering->currentIndex, 3);
    EXPECT_EQ(ploughing->currentIndex, 0) << "a later entry of the same kind is never used";
}

TEST_F(TaskTest, AJumpLeavesTheCursor) {
    // DoWork with an index runs that step without touching the cursor; DoWork without one runs the
    // step at the cursor and advances it. So "water 1" comes first and "water 0" still follows.
    watering->DoWork(1);
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"water 1"});
    EXPECT_EQ(watering->currentIndex, 0);
    watering->DoWork();
    scene.Frames(1);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"water 1", "water 0"}));
    EXPECT_EQ(watering->currentIndex, 1);
    // With two steps, 2 is just past the end and -1 just before the start. Both are ignored, so
    // the log keeps its two labels.
    for (int outside : {2, -1}) watering->DoWork(outside);
    scene.Frames(2);
    EXPECT_EQ(log.labels.size(), 2u);
}

TEST_F(TaskTest, NoListForTheKindDoesNothing) {
    // WaterWell is in none of the three sequencer entries, so no list is chosen and neither cursor
    // moves.
    catalogue->CurrentLevel.Type = LevelType::WaterWell;
    sequencer->PerformAction();
    scene.Frames(3);
    EXPECT_TRUE(log.labels.empty());
    EXPECT_EQ(watering->currentIndex, 0);
    EXPECT_EQ(ploughing->currentIndex, 0);
}

TEST_F(TaskTest, ADelayedStepWaitsItsTime) {
    watering->GameplayTasks[0].Time = 0.5f;
    sequencer->PerformAction();
    const double took = scene.FramesUntil([&] { return !log.labels.empty(); });
    EXPECT_NEAR(took, 0.5, kFrame + 1e-9);
}

TEST_F(TaskTest, AnimationEventsReachTheSequencerByName) {
    // A clip event names the private DoTaskWork; it must be in the method table.
    const platform::MethodInfo* method = watering->Class().FindMethod("DoTaskWork");
    ASSERT_NE(method, nullptr);
    // Invoked on the task list, the method goes through the sequencer, which picks the list for
    // WaterField and so runs "water 0".
    method->invoke(*watering, {});
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"water 0"});

    // The same call is now made without a sequencer instance, so the log must still hold only the
    // first label.
    TaskHandler::Instance.Reset();
    method->invoke(*watering, {});
    scene.Frames(1);
    EXPECT_EQ(log.labels.size(), 1u) << "no sequencer: skipped";
}
