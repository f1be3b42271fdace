#pragma once
// A state machine of animation clips, shared by every Animator that uses it. Asset kind
// "AnimatorController": JSON files below assets/animation/,
//
//   { "parameters": [ { "name": "Anim", "type": "int", "default": 0 },      // bool | int | float
//                     { "name": "Run", "type": "bool" } ],                    // default false / 0
//     "defaultState": "Idle",                                                 // default: the first
//     "states": [ { "name": "Idle", "clip": "farmer_idle", "length": 2.0,
//                   "loop": true, "speed": 1.0,
//                   "events": [ { "time": 0.5, "method": "Footstep", "arg": 1 } ],
//                   "tracks": [ { "target": "ArmR",                           // a child's name
//                                 "rotations": [ [0, -20, 0, 0], [1, 20, 0, 0] ], // [t, x, y, z]
//                                 "positions": [ [0, 0.3, 1.4, 0] ] } ] } ],      // optional
//     "transitions": [ { "from": "Idle", "to": "Walk",                      // "from": "any" too
//                        "conditions": [ { "parameter": "Anim", "mode": "equals", "value": 1 } ],
//                        "exitTime": 0.9 } ] }                                // optional
//
// Condition modes: "if" / "ifNot" (bool), "equals" / "notEquals" (int), "greater" / "less"
// (int or float). A transition fires when all its conditions hold and, with an exitTime, once
// the state's normalized time has reached it; one without conditions needs an exitTime.
// Clip event times are seconds into the clip (0..length); `arg` is optional and an int, a
// float, a bool or a text. A track poses every object of that name below the animator's
// object: keys are [seconds, x, y, z] (local Euler degrees, or a local position), in time
// order within 0..length, blended linearly and held before the first and after the last; a
// looping clip that should run smoothly ends on the key it starts with. Every name is checked when
// the file loads: unknown keys, states, parameters, modes and types that do not fit are errors, one
// line naming the place.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/ClassInfo.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class AnimatorParameterType : int { Bool, Int, Float };

// One parameter's value; the member its type names is the one in use.
struct AnimatorValue {
    bool b = false;
    int i = 0;
    float f = 0;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    AnimatorValue defaultValue;
};

struct AnimationEvent {
    float time = 0;      // seconds into the clip
    std::string method;  // called on every component of the animator's object that has it
    CallArg arg;         // monostate, int, float, bool or text
};

// One key of a pose track: a time in seconds and a local rotation (Euler degrees) or position.
struct TrackKey {
    float time = 0;
    Vector3 value;
};

struct AnimationTrack {
    int target = 0;                   // index into AnimatorController::TrackTargets()
    std::vector<TrackKey> rotations;  // in time order; empty: the rotation is left alone
    std::vector<TrackKey> positions;  // the same for the position
};

// The value of keys at `time`: blended between the two around it, held outside them.
Vector3 SampleKeys(const std::vector<TrackKey>& keys, float time);

struct AnimatorState {
    std::string name;
    std::string clip;
    float length = 1.0f;  // seconds at speed 1, > 0
    bool loop = true;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;  // sorted by time
    std::vector<AnimationTrack> tracks;
};

enum class ConditionMode : int { If, IfNot, Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
    int parameter = 0;  // index into Parameters()
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1;  // normalized; < 0: none
};

class AnimatorController final : public Asset {
public:
    static constexpr const char* StaticKind = "AnimatorController";
    const char* Kind() const override { return StaticKind; }

    // Reads a controller's JSON text; null with a one-line reason in `error`.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, std::string& error);
    // The AssetDatabase loader of kind "AnimatorController".
    static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& file,
                                                        std::string& error);

    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    int DefaultState() const { return defaultState_; }
    // The object names the states' tracks pose, each once.
    const std::vector<std::string>& TrackTargets() const { return trackTargets_; }
    // Index by name, -1 when absent.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    AnimatorController() = default;

    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
    std::vector<std::string> trackTargets_;
};

}  // namespace platform
