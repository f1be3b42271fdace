// Hand and foot IK: the weights and goals each IK pass hands the animator, the look-at, and
// the operations scenes call.

#include <gtest/gtest.h>

#include <vector>

#include "farming/IKHandler.h"
#include "platform/animation/Animator.h"
#include "tests/farming/FarmingTestKit.h"

namespace {

using platform::Animator;
using platform::AvatarIKGoal;
using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Puts an animator and an IK handler on one character, gives each of the four limb goals a target,
// and reads back from the animator what the handler wrote. Add() appends entries to the handler's
// list before Wake, and stepping a frame runs the pass that copies weights, goals and look-at
// across. Calls on the handler change only its own state, so a test must step a frame before it
// checks their effect on the animator. Values the handler does not write stay in the animator, and
// several tests rely on that.
struct Character {
    farmingtest::FarmScene scene;
    Animator* animator = nullptr;
    IKHandler* ik = nullptr;
    std::vector<Transform*> targets;  // one per goal, by goal value

    Character() {
        SceneObject* body = scene.Object("Farmer");
        animator = body->AddComponent<Animator>();
        animator->ikPass = true;
        ik = body->AddComponent<IKHandler>();
        for (int g = 0; g < 4; ++g) {
            Transform& t = scene.Object("Target" + std::to_string(g))->GetTransform();
            // Every target has its own x and its own yaw, so a value read from the animator tells
            // which target it came from: target 1 stands at (1, 1, 2).
            t.Position(Vector3{float(g), 1, 2});
            t.EulerAngles(Vector3{0, 30.0f * float(g + 1), 0});
            targets.push_back(&t);
        }
    }
    void Add(AvatarIKGoal goal, bool active) {
        // The goal's numeric value is the index into targets, so it must lie in 0 to 3. Right hand
        // is 3, left hand 2 and left foot 0.
        ik->IKHandles.push_back({"limb", goal, active, targets[static_cast<size_t>(goal)]});
    }
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(IKHandler, EachPassSetsWeightsByActivityAndGoalsForEveryEntry) {
    struct Case {
        const char* name;
        bool active;
        float positionWeight, rotationWeight;
        float expectedPosition, expectedRotation;
    };
    // The inactive case sets the same weights as the one before it but expects zeros, so being
    // inactive overrides the set weights.
    const Case cases[] = {
        {"active, default weights", true, 1, 1, 1, 1},
        {"active, set weights", true, 0.25f, 0.75f, 0.25f, 0.75f},
        {"inactive", false, 0.25f, 0.75f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character ch;
        ch.Add(AvatarIKGoal::RightHand, c.active);
        ch.scene.Wake();
        ch.ik->SetPositionWeight(c.positionWeight);
        ch.ik->SetRotationWeight(c.rotationWeight);
        ch.scene.Frames(1);
        EXPECT_FLOAT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::RightHand),
                        c.expectedPosition);
        EXPECT_FLOAT_EQ(ch.animator->GetIKRotationWeight(AvatarIKGoal::RightHand),
                        c.expectedRotation);
        // The goal follows the target whether the limb is pinned or not.
        Transform& target = *ch.targets[3];
        // Moved after a pass has already run, so the next pass must read the target afresh rather
        // than reuse an earlier position.
        target.Position(Vector3{5, 6, 7});
        ch.scene.Frames(1);
        ExpectNear(ch.animator->GetIKPosition(AvatarIKGoal::RightHand), Vector3{5, 6, 7});
        // Compared by the angle between them, because a quaternion and its negation stand for the
        // same rotation.
        EXPECT_NEAR(Quaternion::Angle(ch.animator->GetIKRotation(AvatarIKGoal::RightHand),
                                      target.Rotation()),
                    0, 1e-3f);
        // Untouched limbs keep the animator's defaults.
        EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0);
    }
}

TEST(IKHandler, TurnOffAndOnTakeEffectAtTheNextPass) {
    Character ch;
    ch.Add(AvatarIKGoal::LeftHand, true);
    ch.Add(AvatarIKGoal::RightFoot, true);
    ch.scene.Wake();
    // The argument is a position in the handler's list, not a goal value: entry 0 is the left hand
    // here.
    ch.ik->TurnOffIK(0);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);  // not before
    ch.scene.Frames(1);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_EQ(ch.animator->GetIKRotationWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::RightFoot), 1);

    ch.ik->TurnOnIK(0);
    // With two entries the valid positions are 0 and 1. Both 2 and -1 are ignored, so the right
    // foot keeps its weight of 1 below.
    ch.ik->TurnOffIK(2);  // past the list: nothing
    ch.ik->TurnOnIK(-1);
    ch.scene.Frames(1);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::RightFoot), 1);
}

TEST(IKHandler, SetLimbTargetRetargetsTheFirstEntryOfThatLimbOnly) {
    Character ch;
    ch.Add(AvatarIKGoal::RightHand, true);
    ch.Add(AvatarIKGoal::LeftHand, true);
    // A second entry for the same limb, to show that the search stops at the first match: entry 1
    // gets the new target and entry 2 keeps its own.
    ch.Add(AvatarIKGoal::LeftHand, false);
    ch.scene.Wake();
    Transform* fresh = &ch.scene.Object("Fresh")->GetTransform();

    // No left-foot entry: nothing changes.
    ch.ik->SetLeftFootIK(fresh);
    for (const IKDetail& d : ch.ik->IKHandles) EXPECT_NE(d.IKTransform.Get(), fresh);

    ch.ik->SetLeftHandIK(fresh);
    EXPECT_EQ(ch.ik->IKHandles[0].IKTransform.Get(), ch.targets[3]);
    EXPECT_EQ(ch.ik->IKHandles[1].IKTransform.Get(), fresh);
    EXPECT_EQ(ch.ik->IKHandles[2].IKTransform.Get(), ch.targets[2]);

    ch.ik->SetRightHandIK(fresh);
    // There is no right-foot entry, so this call changes nothing.
    ch.ik->SetRightFootIK(fresh);
    EXPECT_EQ(ch.ik->IKHandles[0].IKTransform.Get(), fresh);
}

TEST(IKHandler, LookAtOnlyWhileLookIKIsSet) {
    Character ch;
    ch.ik->LookPOS = ch.targets[1];
    ch.scene.Wake();
    // Values the handler would not write itself, so finding them after a pass proves that it left
    // the look-at alone.
    ch.animator->SetLookAtWeight(0.3f);
    ch.animator->SetLookAtPosition(Vector3{9, 9, 9});
    ch.scene.Frames(1);
    EXPECT_FLOAT_EQ(ch.animator->GetLookAtWeight(), 0.3f);  // untouched
    ExpectNear(ch.animator->GetLookAtPosition(), Vector3{9, 9, 9});

    ch.ik->ToggleLookIK(true);
    ch.scene.Frames(1);
    EXPECT_FLOAT_EQ(ch.animator->GetLookAtWeight(), 1);
    ExpectNear(ch.animator->GetLookAtPosition(), Vector3{1, 1, 2});

    ch.ik->ToggleLookIK(false);
    // Moved away from (1, 1, 2) so that a pass still copying the look-at would show up as the
    // origin.
    ch.targets[1]->Position(Vector3{0, 0, 0});
    ch.scene.Frames(1);
    // Switching off stops the writing but does not reset the weight, so the last look-at stays in
    // force until something else sets it.
    EXPECT_FLOAT_EQ(ch.animator->GetLookAtWeight(), 1);  // left as it was
    ExpectNear(ch.animator->GetLookAtPosition(), Vector3{1, 1, 2});
}

TEST(IKHandler, AnEntryWhoseTargetIsGoneIsNotPinned) {
    Character ch;
    ch.Add(AvatarIKGoal::LeftFoot, true);
    ch.Add(AvatarIKGoal::RightFoot, true);
    ch.scene.Wake();
    // One pass with the target alive records its position in the animator, which is what remains
    // after the target is destroyed.
    ch.scene.Frames(1);
    ch.scene.world.Destroy(&ch.targets[0]->GameObject());
    ch.scene.Frames(2);
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0);
    // Only the weight drops to zero. The goal keeps the last position copied, (0, 1, 2), and the
    // entry after the broken one is still handled.
    ExpectNear(ch.animator->GetIKPosition(AvatarIKGoal::LeftFoot), Vector3{0, 1, 2});
    EXPECT_EQ(ch.animator->GetIKPositionWeight(AvatarIKGoal::RightFoot), 1);
}

}  // namespace
