/*
 * Copies the entries of IKHandles into the animator every time its IK pass calls OnAnimatorIK. The
 * setters only change stored targets, switches and weights, so their effect shows at the next
 * pass. Both weights are shared by all active entries.
 */
#include "farming/IKHandler.h"

#include "platform/core/SceneObject.h"

void IKDetail::Reflect(platform::RecordBuilder<IKDetail>& b) {
    b.Field<&IKDetail::Name>("Name")
        .Field<&IKDetail::IKGoal>("IKGoal")
        .Field<&IKDetail::IKActive>("IKActive")
        .Field<&IKDetail::IKTransform>("IKTransform");
}

void IKHandler::Reflect(platform::ClassBuilder<IKHandler>& b) {
    b.Field<&IKHandler::LookIK>("LookIK")
        .Field<&IKHandler::LookPOS>("LookPOS")
        .Field<&IKHandler::IKHandles>("IKHandles")
        .Field<&IKHandler::positionWeight>("positionWeight")
        .Field<&IKHandler::rotationWeight>("rotationWeight")
        .Field<&IKHandler::animator>("animator")
        .Method<&IKHandler::SetLeftHandIK>("SetLeftHandIK")
        .Method<&IKHandler::SetRightHandIK>("SetRightHandIK")
        .Method<&IKHandler::SetRightFootIK>("SetRightFootIK")
        .Method<&IKHandler::SetLeftFootIK>("SetLeftFootIK")
        .Method<&IKHandler::TurnOnIK>("TurnOnIK")
        .Method<&IKHandler::TurnOffIK>("TurnOffIK")
        .Method<&IKHandler::SetPositionWeight>("SetPositionWeight")
        .Method<&IKHandler::SetRotationWeight>("SetRotationWeight")
        .Method<&IKHandler::ToggleLookIK>("ToggleLookIK");
}
TB_REGISTER_CLASS(IKHandler)

void IKHandler::Start() {
    if (!animator) animator = GameObject().GetComponent<platform::Animator>();
}

void IKHandler::OnAnimatorIK(int /*layer*/) {
    // Looked up again here so that the pass still works when Start found no animator or has not
    // run yet.
    if (!animator) animator = GameObject().GetComponent<platform::Animator>();
    platform::Animator* a = animator.Get();
    if (!a) return;
    for (const IKDetail& ik : IKHandles) {
        const platform::Transform* target = ik.IKTransform.Get();
        // Pinning to a target that is gone would hold the limb at a stale point.
        const bool pinned = ik.IKActive && target;
        // Zero is written rather than skipped, so a limb that is switched off or loses its target
        // is released back to its animation.
        a->SetIKPositionWeight(ik.IKGoal, pinned ? positionWeight : 0.0f);
        a->SetIKRotationWeight(ik.IKGoal, pinned ? rotationWeight : 0.0f);
        // An inactive entry with a target still has its goal updated below, which has no pull at
        // weight 0. When two entries name the same limb, the later one overwrites the earlier.
        if (!target) continue;
        a->SetIKPosition(ik.IKGoal, target->Position());
        a->SetIKRotation(ik.IKGoal, target->Rotation());
    }
    if (LookIK) {
        if (const platform::Transform* look = LookPOS.Get()) {
            a->SetLookAtWeight(1);
            a->SetLookAtPosition(look->Position());
        }
    }
}

void IKHandler::SetGoalTarget(platform::AvatarIKGoal goal, platform::Transform* target) {
    for (IKDetail& ik : IKHandles) {
        // Stops at the first match, so a second entry for the same limb keeps its own target.
        if (ik.IKGoal != goal) continue;
        // A null target leaves the entry in the list; OnAnimatorIK then gives it weights 0 until a
        // new target is set.
        ik.IKTransform = target;
        return;
    }
}

void IKHandler::SetLeftHandIK(platform::Transform* IKPOS) {
    SetGoalTarget(platform::AvatarIKGoal::LeftHand, IKPOS);
}

void IKHandler::SetRightHandIK(platform::Transform* IKPOS) {
    SetGoalTarget(platform::AvatarIKGoal::RightHand, IKPOS);
}

void IKHandler::SetRightFootIK(platform::Transform* IKPOS) {
    SetGoalTarget(platform::AvatarIKGoal::RightFoot, IKPOS);
}

void IKHandler::SetLeftFootIK(platform::Transform* IKPOS) {
    SetGoalTarget(platform::AvatarIKGoal::LeftFoot, IKPOS);
}

void IKHandler::SetActive(int index, bool active) {
    // Tested while still signed, because a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= static_cast<int>(IKHandles.size())) return;
    IKHandles[static_cast<size_t>(index)].IKActive = active;
}

void IKHandler::TurnOnIK(int index) {
    SetActive(index, true);
}

void IKHandler::TurnOffIK(int index) {
    SetActive(index, false);
}

void IKHandler::SetPositionWeight(float weight) {
    positionWeight = weight;
}

void IKHandler::SetRotationWeight(float weight) {
    rotationWeight = weight;
}

void IKHandler::ToggleLookIK(bool look) {
    LookIK = look;
}
