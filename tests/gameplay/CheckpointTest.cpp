// The checkpoint runner: one point shown at a time, the cue for every point reached (not for
// the start), completion after the last, and clearing without completing.

#include <gtest/gtest.h>

#include "gameplay/CheckpointHandler.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

// Builds a trail of three points and a runner for it. The tests step through the trail by calling
// the runner directly and compare which points are active, how many cues were played and whether
// the completion entry was logged.
class CheckpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = scene.AddSoundPlayer();
        CheckpointHandler::Instance.Reset();
        platform::World::BuildScope scope(scene.world);
        runner = scene.Object("Checkpoints")->AddComponent<CheckpointHandler>();
        trail = scene.Object("Trail")->AddComponent<Checkpoints>();
        for (const char* name : {"P0", "P1", "P2"}) {
            // The same object goes into both lists in the same order, so position i in Shown() is
            // point i of the trail.
            points.push_back(scene.Object(name, &trail->GameObject()));
            trail->Points.push_back(points.back());
        }
        trail->OnComplete = {Logged(log, "complete")};
    }

    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (const auto* p : points) shown.push_back(p->ActiveSelf());
        return shown;
    }
    // Counts the plays so far, so the number grows over a test and is not reset by a new start.
    int Cues() const { return Plays(*sound->ClipSource, "checkpoint"); }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    SoundHandler* sound = nullptr;
    CheckpointHandler* runner = nullptr;
    Checkpoints* trail = nullptr;
    std::vector<platform::SceneObject*> points;
};

}  // namespace

TEST_F(CheckpointTest, ATrailOfThreeShowsOnePointAtATime) {
    scene.Frames(1);
    runner->StartCheckpoints(trail);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(runner->currentIndex, 0);
    EXPECT_EQ(Cues(), 0) << "the start plays nothing";

    struct Reach {
        std::vector<bool> shown;
        int cues;
    };
    // The reached point stays shown: its own trigger events hide it.
    const Reach reaches[] = {
        {{true, true, false}, 1}, {{true, true, true}, 2}, {{false, false, false}, 3}};
    // Three calls for three points: the first two each show the next point, and the third hides
    // them all. Each plays the cue, giving 1, 2 and 3.
    for (const Reach& r : reaches) {
        runner->NextCheckPoint();
        EXPECT_EQ(Shown(), r.shown);
        EXPECT_EQ(Cues(), r.cues);
        scene.Frames(1);
        // The completion is looked for after a frame has run. A cue count of 3 marks the last
        // point, so the entry must be absent before it and present once after it.
        EXPECT_EQ(log.Count("complete"), r.cues == 3 ? 1u : 0u);
    }
}

// With no point to reach, starting is also finishing: the completion list runs and no cue is
// played.
TEST_F(CheckpointTest, AnEmptyTrailCompletesOnStart) {
    Checkpoints* empty = nullptr;
    {
        platform::World::BuildScope scope(scene.world);
        empty = scene.Object("Empty")->AddComponent<Checkpoints>();
        empty->OnComplete = {Logged(log, "empty complete")};
    }
    runner->StartCheckpoints(empty);
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"empty complete"});
    EXPECT_EQ(Cues(), 0);
}

// Clearing after one reached point hides everything but keeps the trail and the index of 1. Only a
// new start sets the index back to 0.
TEST_F(CheckpointTest, ClearingHidesWithoutCompletingAndANewStartReplacesTheTrail) {
    runner->StartCheckpoints(trail);
    runner->NextCheckPoint();
    runner->ClearCheckpoints();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(runner->currentIndex, 1);
    EXPECT_EQ(runner->checkpoints.Get(), trail);
    // Two frames give a completion event, had one been queued, the time to reach the log.
    scene.Frames(2);
    EXPECT_TRUE(log.labels.empty());

    runner->StartCheckpoints(trail);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(runner->currentIndex, 0);
}

TEST_F(CheckpointTest, WithoutTheSoundPlayerTheTrailStillRuns) {
    // The sound pointer must not be used after this, so the test can look only at the log and not
    // count cues.
    sound->GameObject().GetWorld().Destroy(&sound->GameObject());
    scene.Frames(1);
    runner->StartCheckpoints(trail);
    // Reaches all three points; the third call is the one that completes the trail.
    for (int i = 0; i < 3; ++i) runner->NextCheckPoint();
    scene.Frames(1);
    EXPECT_EQ(log.Count("complete"), 1u);
}
