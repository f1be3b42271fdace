#pragma once
// Pins a character's hands and feet to target points through its animator's IK pass, and
// can make the head look at a point.

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

struct IKDetail {
    TB_RECORD(IKDetail)

    std::string Name;  // editor label
    platform::AvatarIKGoal IKGoal = platform::AvatarIKGoal::LeftFoot;
    bool IKActive = false;
    platform::Handle<platform::Transform> IKTransform;  // target point and orientation
};

class IKHandler : public platform::Component {
    TB_CLASS(IKHandler, platform::Component)

    bool LookIK = false;
    platform::Handle<platform::Transform> LookPOS;
    std::vector<IKDetail> IKHandles;
    float positionWeight = 1;
    float rotationWeight = 1;
    platform::Handle<platform::Animator> animator;

    void Start() override;
    // Every entry in order: weights (0 for inactive ones), then its target's world position
    // and rotation; then the look-at when LookIK is set. An entry without a target gets
    // weights 0 and keeps its last goal.
    void OnAnimatorIK(int layer) override;

    // Retarget the first entry of that limb; nothing when there is none.
    void SetLeftHandIK(platform::Transform* IKPOS);
    void SetRightHandIK(platform::Transform* IKPOS);
    void SetRightFootIK(platform::Transform* IKPOS);
    void SetLeftFootIK(platform::Transform* IKPOS);
    // Switch the entry at `index` of IKHandles; an index outside the list does nothing.
    void TurnOnIK(int index);
    void TurnOffIK(int index);
    void SetPositionWeight(float weight);
    void SetRotationWeight(float weight);
    void ToggleLookIK(bool look);

private:
    void SetGoalTarget(platform::AvatarIKGoal goal, platform::Transform* target);
    void SetActive(int index, bool active);
};
