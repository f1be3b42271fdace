/*
 * Plays an animator controller on an object: it keeps parameter values, moves between states,
 * fires clip events and poses child transforms. The controller field can change at any time, so
 * bound_ remembers the one that the values, track bindings and state belong to, and EnsureBound
 * rebuilds them when the two differ. Each LateUpdate takes at most one transition, advances the
 * state's time while firing the events it passes, writes the poses and then runs the IK callbacks.
 * Event methods may change state, swap the controller or disable the object, so entryCount_ is
 * compared after each event to stop work on a state that has been left. The IK setters only store
 * goals and weights, which the getters return.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Guarded.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

constexpr EnumValue kGoalNames[] = {
    {"LeftFoot", 0}, {"RightFoot", 1}, {"LeftHand", 2}, {"RightHand", 3}};
// More wraps than this in one frame (a tiny clip at a huge speed) are not worth firing.
constexpr int kMaxLoopsPerStep = 64;

// The names serve the warning in ParameterIndex only; the question mark covers a value outside the
// enum.
const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Float:
            return "float";
    }
    return "?";
}

// Whether this is the first complaint about `name` of that kind (a parameter type, or 3 for
// clip events); looked up without building a string, so a frame that repeats one costs nothing.
bool FirstComplaint(int kind, std::string_view name) {
    // The mutex guards the sets, which are shared by all animators in the process. A name is
    // therefore reported once per kind, not once per object.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> seen[4];
    std::lock_guard lock(mutex);
    // kind indexes four sets, so it must stay within 0 to 3.
    std::set<std::string, std::less<>>& names = seen[kind];
    if (names.find(name) != names.end()) return false;
    names.emplace(name);
    return true;
}

// Whether a bound method's parameter takes the event's argument; `widen` lets an int reach a
// float parameter.
bool Takes(const MethodInfo& m, const CallArg& arg, bool widen) {
    // An event without an argument fits only a method without a parameter, and an event with one
    // never reaches a method that takes none.
    if (std::holds_alternative<std::monostate>(arg)) return m.param == nullptr;
    if (!m.param) return false;
    const FieldKind k = m.param->kind;
    if (std::holds_alternative<int>(arg))
        return k == FieldKind::Int || k == FieldKind::Enum || (widen && k == FieldKind::Float);
    if (std::holds_alternative<float>(arg)) return k == FieldKind::Float;
    if (std::holds_alternative<bool>(arg)) return k == FieldKind::Bool;
    if (std::holds_alternative<std::string>(arg)) return k == FieldKind::String;
    return false;
}

// Goes through the whole class chain for an exact fit before it tries widening. With an int
// argument, a base class's method taking int is chosen over a derived class's method of the same
// name taking float. Within one pass the derived class comes first.
const MethodInfo* MatchMethod(const ClassInfo& cls, std::string_view name, const CallArg& arg) {
    for (bool widen : {false, true})
        for (const ClassInfo* c = &cls; c; c = c->base)
            for (const MethodInfo& m : c->methods)
                if (m.name == name && Takes(m, arg, widen)) return &m;
    return nullptr;
}

// An int event argument handed to a float parameter arrives as a float.
bool NeedsWidening(const MethodInfo& m, const CallArg& arg) {
    return m.param && m.param->kind == FieldKind::Float && std::holds_alternative<int>(arg);
}

}  // namespace

std::span<const EnumValue> EnumNames(AvatarIKGoal) {
    return kGoalNames;
}

void Animator::Reflect(ClassBuilder<Animator>& b) {
    b.Field<&Animator::controller>("controller")
        .Field<&Animator::speed>("speed")
        .Field<&Animator::ikPass>("ikPass")
        .Method<static_cast<void (Animator::*)(float)>(&Animator::Speed)>("SetSpeed");
}
TB_REGISTER_CLASS(Animator)

// --- Controller and parameters ------------------------------------------------------------

void Animator::Controller(std::shared_ptr<AnimatorController> value) {
    // Binds even when the same controller is set again, which restarts the default state but keeps
    // the parameter values.
    controller = std::move(value);
    Bind();
}

// Catches a controller put straight into the registered field without going through the setter.
void Animator::EnsureBound() {
    if (bound_ != controller) Bind();
}

// The order matters. The new values are built while bound_ and values_ still describe the old
// controller, and the old poses are undone before RebindTracks records rest poses; otherwise an
// animated pose would be taken for the rest pose. EnterState comes last because it reads the new
// bound_.
void Animator::Bind() {
    std::vector<AnimatorValue> values;
    if (controller) {
        for (const AnimatorParameter& p : controller->Parameters()) {
            AnimatorValue v = p.defaultValue;
            // A parameter both controllers have, with the same type, keeps its value.
            if (bound_) {
                const int old = bound_->FindParameter(p.name);
                if (old >= 0 && bound_->Parameters()[size_t(old)].type == p.type)
                    v = values_[size_t(old)];
            }
            values.push_back(v);
        }
    }
    values_ = std::move(values);
    // The old controller's poses go back to rest before the new one's targets are found.
    for (TrackBinding& b : trackBindings_)
        if (Transform* t = b.transform.Get(); t && b.posed) {
            t->LocalPosition(b.restPosition);
            t->LocalRotation(b.restRotation);
        }
    bound_ = controller;
    RebindTracks();
    // Without a controller the state is -1, which the rest of the class reads as nothing playing.
    EnterState(bound_ ? bound_->DefaultState() : -1, 0);
}

void Animator::RebindTracks() {
    trackBindings_.clear();
    if (!bound_ || bound_->TrackTargets().empty()) return;
    // Each binding stores the index of its name in this list, and the tracks refer to their
    // targets by the same index.
    const std::vector<std::string>& names = bound_->TrackTargets();
    // Depth-first below the object, inactive objects too: a hidden model may be shown later.
    std::vector<const SceneObject*> pending{&GameObject()};
    while (!pending.empty()) {
        const SceneObject* o = pending.back();
        pending.pop_back();
        // Children are pushed last to first, so the first child is taken off the stack next. The
        // animator's own object is never a target, since only children are compared. Several
        // children with the same name each get a binding and move alike.
        for (size_t i = o->ChildCount(); i-- > 0;) {
            const SceneObject* child = o->Child(i);
            pending.push_back(child);
            const auto found = std::find(names.begin(), names.end(), child->Name());
            if (found == names.end()) continue;
            const Transform& t = child->GetTransform();
            trackBindings_.push_back(
                {int(found - names.begin()), &t, t.LocalPosition(), t.LocalRotation(), false});
        }
    }
}

// A parameter of the right name but another type counts as missing: both give -1 and a single
// warning, after which getters return false or zero and setters do nothing.
int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type) const {
    const int i = controller ? controller->FindParameter(name) : -1;
    if (i >= 0 && controller->Parameters()[size_t(i)].type == type) return i;
    if (FirstComplaint(static_cast<int>(type), name))
        std::fprintf(stderr, "Animator on %s: no %s parameter \"%.*s\"%s%s\n",
                     GameObject().Path().c_str(), TypeName(type), int(name.size()), name.data(),
                     controller ? " in " : " (no controller)",
                     controller ? controller->AssetName().c_str() : "");
    return -1;
}

const AnimatorValue* Animator::Value(std::string_view name, AnimatorParameterType type) const {
    const int i = ParameterIndex(name, type);
    if (i < 0) return nullptr;
    // Not bound yet (an object that never woke): the controller's defaults.
    if (bound_ != controller) return &controller->Parameters()[size_t(i)].defaultValue;
    return &values_[size_t(i)];
}

AnimatorValue* Animator::MutableValue(std::string_view name, AnimatorParameterType type) {
    // Must come before the lookup: the index is found in controller but used on values_, and the
    // two match only once bound.
    EnsureBound();
    const int i = ParameterIndex(name, type);
    return i < 0 ? nullptr : &values_[size_t(i)];
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorValue* v = Value(name, AnimatorParameterType::Bool);
    return v ? v->b : false;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (AnimatorValue* v = MutableValue(name, AnimatorParameterType::Bool)) v->b = value;
}

int Animator::GetInteger(std::string_view name) const {
    const AnimatorValue* v = Value(name, AnimatorParameterType::Int);
    return v ? v->i : 0;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (AnimatorValue* v = MutableValue(name, AnimatorParameterType::Int)) v->i = value;
}

float Animator::GetFloat(std::string_view name) const {
    const AnimatorValue* v = Value(name, AnimatorParameterType::Float);
    return v ? v->f : 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (AnimatorValue* v = MutableValue(name, AnimatorParameterType::Float)) v->f = value;
}

// Looks at the name alone, whatever the type, and prints no warning, so it suits a test before a
// set.
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) >= 0;
}

// --- States ---------------------------------------------------------------------------------

std::string_view Animator::CurrentState() const {
    // Before binding, the default state is reported, since that is the one Bind would enter.
    if (bound_ != controller)
        return controller
                   ? std::string_view(controller->States()[size_t(controller->DefaultState())].name)
                   : std::string_view();
    return state_ >= 0 ? std::string_view(bound_->States()[size_t(state_)].name)
                       : std::string_view();
}

std::string_view Animator::CurrentClip() const {
    if (bound_ != controller)
        return controller
                   ? std::string_view(controller->States()[size_t(controller->DefaultState())].clip)
                   : std::string_view();
    return state_ >= 0 ? std::string_view(bound_->States()[size_t(state_)].clip)
                       : std::string_view();
}

// Whole loops plus the fraction of the current one: two finished loops and 0.5 s into a 2 s clip
// give 2.25. Before binding, or with no state, it is 0.
float Animator::NormalizedTime() const {
    if (bound_ != controller || state_ < 0) return 0;
    const AnimatorState& s = bound_->States()[size_t(state_)];
    return float(loops_) + stateTime_ / s.length;
}

// An unknown state returns false and leaves the current one playing. Playing the current state
// again restarts it.
bool Animator::Play(std::string_view state, float normalizedTime) {
    EnsureBound();
    const int i = bound_ ? bound_->FindState(state) : -1;
    if (i < 0) return false;
    EnterState(i, normalizedTime);
    return true;
}

void Animator::EnterState(int state, float normalizedTime) {
    state_ = state;
    stateTime_ = 0;
    loops_ = 0;
    // Counts every entry, also one into the same state, so FireEvents notices a restart that
    // comparing state indices would miss.
    ++entryCount_;
    // Makes the first step include events that lie exactly at the starting time, such as one at 0.
    freshState_ = true;
    if (state_ < 0) return;
    const AnimatorState& s = bound_->States()[size_t(state_)];
    normalizedTime = std::max(normalizedTime, 0.0f);
    // For a 2 s clip, 2.25 becomes 2 loops and 0.5 s if it loops; a clip that does not loop is
    // held at its end, 2 s.
    if (s.loop) {
        loops_ = static_cast<int>(normalizedTime);
        stateTime_ = (normalizedTime - float(loops_)) * s.length;
    } else {
        stateTime_ = std::min(normalizedTime, 1.0f) * s.length;
    }
}

// All conditions must hold, so a transition without conditions passes at once and depends on its
// exit time alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const AnimatorValue& v = values_[size_t(c.parameter)];
        const bool isInt =
            bound_->Parameters()[size_t(c.parameter)].type == AnimatorParameterType::Int;
        const float number = isInt ? float(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v.b;
                break;
            case ConditionMode::IfNot:
                holds = !v.b;
                break;
            case ConditionMode::Equals:
                // The threshold is cut to a whole number before comparing, so 2.0 matches the
                // integer 2.
                holds = v.i == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEquals:
                holds = v.i != static_cast<int>(c.threshold);
                break;
            case ConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case ConditionMode::Less:
                holds = number < c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::EvaluateTransitions() {
    // The current state's own transitions first, then those from any state; an any-state
    // transition into the state already playing would restart it every frame, so it waits.
    const auto& transitions = bound_->Transitions();
    // The first transition that passes wins, in the controller's order, and the rest wait for a
    // later frame.
    for (const bool fromAny : {false, true}) {
        for (const AnimatorTransition& t : transitions) {
            if (fromAny ? (t.from != -1 || t.to == state_) : t.from != state_) continue;
            // A negative exit time means there is none. Because NormalizedTime keeps growing over
            // loops, an exit time of 0.9 stays satisfied in later loops once it is reached.
            if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            EnterState(t.to, 0);
            return;
        }
    }
}

// --- The frame --------------------------------------------------------------------------------

void Animator::Awake() {
    EnsureBound();
}

// Transitions come before the advance, so a state entered this frame already gets this frame's
// time. A negative speed counts as 0: clips do not run backwards.
void Animator::LateUpdate() {
    EnsureBound();
    if (state_ >= 0) {
        EvaluateTransitions();
        Advance(GetWorld().Clock().deltaTime * std::max(speed, 0.0f));
        // Tested again because an event fired in Advance may have removed the controller or
        // switched the object off.
        if (state_ >= 0 && IsActiveAndEnabled()) PoseTracks();
    }
    if (ikPass && IsActiveAndEnabled()) RunIKPass();
}

void Animator::Advance(float dt) {
    // The state reference below points into this controller, so it must stay alive until the step
    // is over.
    const std::shared_ptr<AnimatorController> keep = bound_;  // an event may swap it
    const AnimatorState& s = keep->States()[size_t(state_)];
    float remaining = dt * s.speed;
    // With no time to pass, freshState_ stays set, so an event at the starting time still fires
    // once the clip begins to move.
    if (remaining <= 0) return;
    const uint32_t entry = entryCount_;
    bool inclusive = freshState_;
    freshState_ = false;
    float from = stateTime_;
    if (!s.loop) {
        const float to = std::min(from + remaining, s.length);
        // A clip that has reached its end stops here each frame, so its last events do not fire
        // again.
        if (to <= from && !inclusive) return;
        // Written before the events fire: an event that calls Play sets its own time, which a
        // later write would overwrite.
        stateTime_ = to;
        FireEvents(s, from, to, inclusive, entry);
        return;
    }
    for (int wraps = 0; wraps < kMaxLoopsPerStep; ++wraps) {
        const float to = from + remaining;
        // For a 1 s clip at 0.9 with 0.3 to go, to is 1.2. The events after 0.9 up to 1.0 fire,
        // the loop count goes up by one, and the remaining 0.2 runs from 0 with events at 0
        // included.
        if (to < s.length) {
            stateTime_ = to;
            FireEvents(s, from, to, inclusive, entry);
            return;
        }
        // The clip ends inside this step: its tail's events, then a new loop from 0.
        stateTime_ = 0;
        ++loops_;
        remaining = to - s.length;
        if (!FireEvents(s, from, s.length, inclusive, entry)) return;
        from = 0;
        inclusive = true;
    }
    // Reached only after the highest number of wraps. The leftover time is cut to just below the
    // clip's length, so the next frame starts inside the clip.
    stateTime_ = std::min(remaining, s.length * 0.999f);
}

// Fires the events after `from` up to and including `to`, with `from` itself only when asked, so
// an event on the border of two steps fires once. The early break relies on the events being
// sorted by time. False tells Advance that the state was entered anew or the animator went
// inactive, and that the step must end.
bool Animator::FireEvents(const AnimatorState& state, float from, float to, bool inclusiveFrom,
                          uint32_t entry) {
    for (const AnimationEvent& e : state.events) {
        if (e.time < from || (e.time == from && !inclusiveFrom)) continue;
        if (e.time > to) break;
        FireEvent(e);
        if (entryCount_ != entry || !IsActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::FireEvent(const AnimationEvent& event) {
    const SceneObject& object = GameObject();
    bool received = false;
    // By index: a called method may add components.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        // Every component with a fitting method is called, not just the first, and each gets at
        // most one call per event.
        Component* c = object.Components()[i].get();
        const MethodInfo* m = MatchMethod(c->Class(), event.method, event.arg);
        if (!m) continue;
        received = true;
        if (NeedsWidening(*m, event.arg)) {
            const CallArg widened = float(std::get<int>(event.arg));
            Guarded(c, m->name.c_str(), [&] { m->invoke(*c, widened); });
        } else {
            Guarded(c, m->name.c_str(), [&] { m->invoke(*c, event.arg); });
        }
    }
    // Kind 3 keeps event names apart from the parameter types' sets.
    if (!received && FirstComplaint(3, event.method))
        std::fprintf(stderr,
                     "Animator on %s: clip event \"%s\" has no receiver taking its argument\n",
                     object.Path().c_str(), event.method.c_str());
}

void Animator::PoseTracks() {
    const AnimatorState& s = bound_->States()[size_t(state_)];
    for (TrackBinding& b : trackBindings_) {
        Transform* t = b.transform.Get();
        if (!t) continue;
        const AnimationTrack* track = nullptr;
        // There is no break, so if a state has two tracks for one target the last one is used.
        for (const AnimationTrack& candidate : s.tracks)
            if (candidate.target == b.target) track = &candidate;
        if (!track) {
            // The rest pose is written once, when a state without this track follows one that had
            // it. After that the transform is left alone, so other code may move it.
            if (b.posed) {
                t->LocalPosition(b.restPosition);
                t->LocalRotation(b.restRotation);
                b.posed = false;
            }
            continue;
        }
        // Keys pose relative to nothing: a track's rotation replaces the rest rotation, and a
        // track without positions leaves the position at rest.
        t->LocalRotation(track->rotations.empty()
                             ? b.restRotation
                             : Quaternion::Euler(SampleKeys(track->rotations, stateTime_)));
        t->LocalPosition(track->positions.empty() ? b.restPosition
                                                  : SampleKeys(track->positions, stateTime_));
        b.posed = true;
    }
}

// Runs after PoseTracks, so callbacks see this frame's pose. The loop goes by index because a
// callback may add components; disabled ones are left out.
void Animator::RunIKPass() {
    const SceneObject& object = GameObject();
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component* c = object.Components()[i].get();
        if (!c->IsEnabled()) continue;
        Guarded(c, "OnAnimatorIK", [&] { c->OnAnimatorIK(0); });
    }
}

// --- IK goals -------------------------------------------------------------------------------

namespace {
// Guards the array index in the accessors below: a goal cast from another number is ignored by the
// setters, and the getters answer with zero or the identity rotation.
bool ValidGoal(AvatarIKGoal goal) {
    const int i = static_cast<int>(goal);
    return i >= 0 && i < 4;
}
}  // namespace

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // Weights are kept within 0 to 1, so 1.5 is stored as 1.
    if (ValidGoal(goal)) goals_[size_t(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (ValidGoal(goal)) goals_[size_t(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
    if (ValidGoal(goal)) goals_[size_t(goal)].position = position;
}

void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
    if (ValidGoal(goal)) goals_[size_t(goal)].rotation = rotation;
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[size_t(goal)].positionWeight : 0.0f;
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[size_t(goal)].rotationWeight : 0.0f;
}

Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[size_t(goal)].position : Vector3{};
}

Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[size_t(goal)].rotation : Quaternion::Identity();
}

void Animator::SetLookAtWeight(float weight) {
    lookAtWeight_ = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SetLookAtPosition(Vector3 position) {
    lookAtPosition_ = position;
}

}  // namespace platform
