#pragma once
// Plays an AnimatorController on its object: parameters by name, the current state and its
// clip time, clip events, and the inverse-kinematics (IK) goals of the four limbs and the
// head's look-at.
//
// When it runs: in the LateUpdate phase, after every Update, scheduled call, routine and tween
// of the frame, so parameters set anywhere in the frame count in it. Each step, in order:
//   1. the first transition of the current state (then of "any" state, except into the state
//      already playing) whose conditions hold switches the state; the new state starts at
//      time 0 and plays in this same step;
//   2. clip time advances by game frame time x Speed() x the state's speed (a time scale of
//      0 holds it), and every clip event whose time was passed calls its method, by name, on
//      every component of this object that has one taking that argument (an int also
//      reaches a float parameter); events at the time a state starts fire as it starts; a
//      looping clip wraps and fires its events again on each loop, a clip that does not loop
//      holds at its end; an event that changes the state ends the step's remaining events;
//   3. the current state's tracks pose their objects at the clip time (see AnimatorController);
//      an object a track posed goes back to its scene pose in a state without a track for it;
//   4. when `ikPass` is set, OnAnimatorIK(0) on every enabled component of the object (with
//      or without a controller).
// A disabled Animator (Component enabled flag) or one on an inactive object does nothing.
//
// Parameters not in the controller read as false / 0 and writes to them are dropped, with
// one warning per name on standard error. Swapping the controller keeps the values of the
// parameters that both have with the same type; the rest start at the new defaults, and the
// new controller starts in its default state.
//
// Track targets are looked up by name below the object, inactive ones too, when the
// controller is bound (at Awake or a swap); RebindTracks() looks again after the tree changed.
//
// Scene fields: controller (asset), speed (float, default 1), ikPass (bool).

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class AvatarIKGoal : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
std::span<const EnumValue> EnumNames(AvatarIKGoal);

class Animator : public Component {
    TB_CLASS(Animator, Component)

    std::shared_ptr<AnimatorController> Controller() const { return controller; }
    void Controller(std::shared_ptr<AnimatorController> value);

    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    int GetInteger(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasParameter(std::string_view name) const;

    // Playback rate of every state; below 0 plays as 0.
    float Speed() const { return speed; }
    void Speed(float value) { speed = value; }

    // The current state's name; empty without a controller.
    std::string_view CurrentState() const;
    std::string_view CurrentClip() const;
    // Seconds into the current state's clip (wrapped for a looping clip).
    float StateTime() const { return stateTime_; }
    // Loops played plus the fraction of the current one (1 = the end of a clip that does not
    // loop).
    float NormalizedTime() const;
    // Goes straight to a state by name at normalized time `normalizedTime`; false (nothing
    // changes) when the controller has no such state.
    bool Play(std::string_view state, float normalizedTime = 0);

    // IK goals: weights 0..1 (clamped), world positions and rotations. Kept until changed.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    void SetLookAtWeight(float weight);
    void SetLookAtPosition(Vector3 position);
    float GetLookAtWeight() const { return lookAtWeight_; }
    Vector3 GetLookAtPosition() const { return lookAtPosition_; }

    // Finds the track targets below the object again; their current poses become the rest.
    void RebindTracks();

    void Awake() override;
    void LateUpdate() override;

    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;
    bool ikPass = false;

private:
    struct Goal {
        float positionWeight = 0;
        float rotationWeight = 0;
        Vector3 position;
        Quaternion rotation;
    };

    void EnsureBound();
    void Bind();
    void EnterState(int state, float normalizedTime);
    // The parameter's index when the controller has it with that type; else -1 (warned once).
    int ParameterIndex(std::string_view name, AnimatorParameterType type) const;
    const AnimatorValue* Value(std::string_view name, AnimatorParameterType type) const;
    AnimatorValue* MutableValue(std::string_view name, AnimatorParameterType type);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void EvaluateTransitions();
    void Advance(float dt);
    // False when an event changed the state or switched the animator off.
    bool FireEvents(const AnimatorState& state, float from, float to, bool inclusiveFrom,
                    uint32_t entry);
    void FireEvent(const AnimationEvent& event);
    void RunIKPass();
    void PoseTracks();

    struct TrackBinding {
        int target = 0;  // index into the controller's TrackTargets()
        Handle<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        bool posed = false;  // moved off the rest pose by a track
    };

    std::shared_ptr<AnimatorController> bound_;  // the controller the state below belongs to
    std::vector<AnimatorValue> values_;          // one per parameter of bound_
    int state_ = -1;
    float stateTime_ = 0;
    int loops_ = 0;
    bool freshState_ = false;  // events at time 0 still due
    uint32_t entryCount_ = 0;  // goes up with every state entry: a clip event that changes state
                               // stops the rest of the clip's events
    std::vector<TrackBinding> trackBindings_;
    std::array<Goal, 4> goals_{};
    float lookAtWeight_ = 0;
    Vector3 lookAtPosition_;
};

}  // namespace platform
