// Animation sequences and their helpers: stepping, disabled and skipped sequences, clip
// events that switch objects within the call, bool parameters flipped by index, snapping to
// a place, and the enable hook that calls its lists at once.

#include <gtest/gtest.h>

#include "gameplay/Anim.h"
#include "gameplay/AnimEventHandler.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/AnimTriggerHandler.h"
#include "gameplay/OnEnableDisable.h"
#include "gameplay/PositionHandler.h"
#include "platform/animation/Animator.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

// Sets up one sequence of three steps under a sequencer, with separate lists for being disabled
// and being skipped. Each entry writes its label to the log when it runs, so the tests compare
// what ran, and in which order, with the sequencer's index.
class AnimSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimHandler::Instance.Reset();
        // The scope lasts to the end of SetUp, so all fields of the sequence are filled before it
        // closes.
        platform::World::BuildScope scope(scene.world);
        sequencer = scene.Object("Anims")->AddComponent<AnimHandler>();
        platform::SceneObject* root = scene.Object("Cutscene");
        anim = root->AddComponent<Anim>();
        content = scene.Object("Actors", root);
        // Hidden at first, so finding it active later proves that starting the sequence showed it.
        content->SetActive(false);
        anim->Enabled = true;
        anim->ParentObject = content;
        anim->EnabledTasks = {Logged(log, "step 0"), Logged(log, "step 1"), Logged(log, "step 2")};
        anim->OnDisabledTasks = {Logged(log, "disabled")};
        anim->OnSkipTasks = {Logged(log, "skipped")};
    }

    RunLog log;  // outlives the scene, whose teardown may still run hooks
    ScriptScene scene;
    AnimHandler* sequencer = nullptr;
    Anim* anim = nullptr;
    platform::SceneObject* content = nullptr;
};

}  // namespace

// Starting runs step 0 and leaves the index at 1. The three calls that follow run step 1, run step
// 2 and then find nothing left, with the index resting at 3.
TEST_F(AnimSequenceTest, ThreeStepsAdvancedFourTimes) {
    sequencer->StartAnim(anim);  // runs step 0
    EXPECT_TRUE(content->ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        scene.Frames(1);
        anim->DoWork();  // through the sequencer's current sequence
    }
    // Extra frames give a step that should not have run the time to appear in the log.
    scene.Frames(2);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"step 0", "step 1", "step 2"}));
    EXPECT_EQ(sequencer->currentIndex, 3) << "past the last step the index stays";
}

// Starting a disabled sequence runs the other list and leaves its content hidden, yet it becomes
// the current one with the index at 0. That is why the later call still runs step 0.
TEST_F(AnimSequenceTest, ADisabledSequenceRunsItsDisabledListAndStaysCurrent) {
    anim->Enabled = false;
    sequencer->StartAnim(anim);
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"disabled"});
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_EQ(sequencer->currentAnim.Get(), anim);
    sequencer->DoAnimWork();
    scene.Frames(1);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"disabled", "step 0"}));
}

TEST_F(AnimSequenceTest, SkippingRunsTheSkipListAndKeepsThePlace) {
    sequencer->SkipAnim();  // nothing started: nothing to skip
    scene.Frames(1);
    EXPECT_TRUE(log.labels.empty());

    sequencer->StartAnim(anim);
    sequencer->SkipAnim();
    scene.Frames(1);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"step 0", "skipped"}));
    // Step 0 moved the index to 1 and the skip did not touch it, so the next call goes on with
    // step 1.
    EXPECT_EQ(sequencer->currentIndex, 1);
    sequencer->DoAnimWork();
    scene.Frames(1);
    EXPECT_EQ(log.labels.back(), "step 1");
}

TEST_F(AnimSequenceTest, AnAnimEventWithoutDelaySwitchesObjectsBeforeReturning) {
    platform::SceneObject* on = scene.Object("On");
    platform::SceneObject* off = scene.Object("Off");
    on->SetActive(false);
    platform::SceneObject* animated = scene.Object("Animated");
    auto* events = animated->AddComponent<AnimEventHandler>();
    GameplayEvent now = Logged(log, "now");
    now.ObjectsToEnable = {on};
    now.ObjectsToDisable = {off};
    // The first event has no delay and the second waits half a second, which separates what
    // happens within the call from what needs frames.
    events->OnAnimEvents = {now, Logged(log, "later", 0.5f)};

    events->TriggerAnimEvent(0);
    // No frame has been stepped since the trigger, so both switches and the log entry come from
    // the call itself.
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
    EXPECT_EQ(log.labels, std::vector<std::string>{"now"});

    events->TriggerAnimEvent(1);
    // The helper gives the time that passed. Frames come in whole steps, so the event may fire up
    // to one frame away from 0.5 s, and the small extra absorbs rounding.
    EXPECT_NEAR(scene.FramesUntil([&] { return log.labels.size() == 2; }), 0.5, kFrame + 1e-9);

    // A delayed event belongs to the handler's object and ends with it.
    events->TriggerAnimEvent(1);
    scene.Frames(6);
    animated->SetActive(false);
    scene.Frames(60);
    // The one entry is from the earlier trigger. The second was still waiting when its object was
    // switched off, and 60 more frames did not bring it back.
    EXPECT_EQ(log.Count("later"), 1u);
    // The list holds two events, so index 7 has to be ignored without a crash.
    events->TriggerAnimEvent(7);  // no such event
}

// Flips each parameter twice, looking after each flip. One starts false and the other true, so
// code that merely set the value to true would fail on the second.
TEST_F(AnimSequenceTest, ToggleBooleanTwiceRestoresTheParameter) {
    std::string error;
    auto controller = platform::AnimatorController::Parse(
        R"({"parameters": [{"name": "Open", "type": "bool"}, {"name": "Sit", "type": "bool",
            "default": true}], "states": [{"name": "Idle", "clip": "idle"}]})",
        error);
    ASSERT_TRUE(controller) << error;
    platform::SceneObject* gate = scene.Object("Gate");
    auto* animator = gate->AddComponent<platform::Animator>();
    animator->Controller(controller);
    auto* toggles = gate->AddComponent<AnimTriggerHandler>();
    toggles->BooleanParameters = {"Open", "Sit"};
    scene.Frames(1);  // the animator is looked up on the first frame
    ASSERT_EQ(toggles->anim.Get(), animator);

    // "Open" has no default in the controller text and starts false; "Sit" is declared true.
    const bool before[] = {false, true};
    for (int index = 0; index < 2; ++index) {
        const std::string& name = toggles->BooleanParameters[static_cast<size_t>(index)];
        toggles->ToggleBoolean(index);
        EXPECT_EQ(animator->GetBool(name), !before[index]);
        toggles->ToggleBoolean(index);
        EXPECT_EQ(animator->GetBool(name), before[index]);
    }
    toggles->ToggleBoolean(2);  // outside the list: nothing
    // Pausing must leave the parameters alone, so "Open" is still false afterwards.
    toggles->ToggleAnimPause(true);
    EXPECT_FALSE(animator->GetBool("Open"));
}

TEST_F(AnimSequenceTest, PositionHandlerSnapsToAPlace) {
    platform::SceneObject* place = scene.Object("Place");
    place->GetTransform().SetPositionAndRotation({3, 1, -2}, platform::Quaternion::Euler(0, 90, 0));
    platform::SceneObject* cow = scene.Object("Cow", scene.Object("Barn"));
    // Moving the parent away from the origin separates world from local coordinates. The cow has
    // to end at world x 3, which is local x -7 here; writing 3 as the local value would put it at
    // 13.
    cow->GetTransform().Parent()->Position({10, 0, 0});
    cow->AddComponent<PositionHandler>()->SetPosition(&place->GetTransform());
    EXPECT_EQ(cow->GetTransform().Position(), (platform::Vector3{3, 1, -2}));
    EXPECT_TRUE(platform::Quaternion::ApproxEqual(cow->GetTransform().Rotation(),
                                                  platform::Quaternion::Euler(0, 90, 0)));
}

// The object is already active when the listeners are added, so the first entry comes from
// switching it off. No frame is stepped, which shows that both lists run inside SetActive.
TEST_F(AnimSequenceTest, OnEnableDisableCallsItsListsAtOnce) {
    platform::SceneObject* hooked = scene.Object("Hooked");
    auto* hook = hooked->AddComponent<OnEnableDisable>();
    hook->DoWorkOnEnable.AddListener([&] { log.Add("enabled"); });
    hook->DoWorkOnDisable.AddListener([&] { log.Add("disabled"); });
    hooked->SetActive(false);
    hooked->SetActive(true);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"disabled", "enabled"}));
}
