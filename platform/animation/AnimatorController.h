#pragma once
// A state machine of animation clips, shared by every Animator that uses it. Asset kind
// "AnimatorController": JSON files below assets/animation/,
//
//   { "parameters": [ { "name": "Anim", "type": "int", "default": 0 },      // bool | int | float
//                     { "name": "Run", "type": "bool" } ],                    // default false / 0
//     "defaultState": "Idle",                                                 // default: the first
//     "states": [ { "name": "Idle", "clip": "farmer_idle", "length": 2.0,
//                   "loop": true, "speed": 1.0,
//                   "events": [ { "time": 0.5, "method": "Footstep", "arg": 1 } ] } ],
//     "transitions": [ { "from": "Idle", "to": "Walk",                      // "from": "any" too
//                        "conditions": [ { "parameter": "Anim", "mode": "equals", "value": 1 } ],
//                        "exitTime": 0.9 } ] }                                // optional
//
// Condition modes: "if" / "ifNot" (bool), "equals" / "notEquals" (int), "greater" / "less"
// (int or float). A transition fires when all its conditions hold and, with an exitTime, once
// the state's normalized time has reached it; one without conditions needs an exitTime.
// Clip event times are seconds into the clip (0..length); `arg` is optional and an int, a
// float, a bool or a text. Every name is checked when the file loads: unknown keys, states,
// parameters, modes and types that do not fit are errors, one line naming the place.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/ClassInfo.h"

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

struct AnimatorState {
    std::string name;
    std::string clip;
    float length = 1.0f;  // seconds at speed 1, > 0
    bool loop = true;
    float speed = 1.0f;
    std::vector<AnimationEvent> events;  // sorted by time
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
    // Index by name, -1 when absent.
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

private:
    AnimatorController() = default;

    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
};

}  // namespace platform
