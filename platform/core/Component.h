#pragma once
// Base of every behaviour attached to a scene object. The engine calls the hooks; a class
// overrides those it needs (publicly, so the engine can see which) and is walked per frame
// only for the per-frame hooks it overrides.
//
// Lifecycle: Awake once, when the object is first active in hierarchy (at creation for an
// active object); OnEnable each time the component becomes enabled and active in hierarchy,
// OnDisable when it stops being so; Start once before its first Update; OnDestroy when it
// is destroyed after having been awake.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/core/Handle.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class Collider;
class World;

class Component : public Object {
public:
    using Base = void;
    static constexpr const char* ClassName = "Component";
    static void Reflect(ClassBuilder<Component>&) {}
    const ClassInfo& Class() const override { return ClassInfoOf<Component>(); }

    Component() = default;
    ~Component() override;

    SceneObject& GameObject() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // Whether the component itself is switched on (independent of its object's activity).
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return on_; }

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimatorIK(int /*layer*/) {}

    // Timed routines (see Routine.h). Starting one on an inactive object does nothing and
    // returns an empty handle. Routines stop when the object is deactivated or destroyed;
    // disabling only the component leaves them running.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle routine) const;

    // Scheduled calls of this component's argument-free methods by name, on game time. A
    // delay of 0 runs at the next scheduled-call phase, never inside this call. They go on
    // while the object is inactive and end when the component is destroyed.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

private:
    friend class World;
    friend class SceneObject;
    friend class RoutineScheduler;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool on_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyRequested_ = false;
    uint32_t routineCount_ = 0;
    int32_t hookIndex_[3] = {-1, -1, -1};
};

// The component as a T, or null. A class that names itself with TB_CLASS is known by its
// class record: a walk up the component's record chain, much cheaper than dynamic_cast's
// name comparisons (a look at the screen asks thousands of objects what they are). Any
// other type goes through dynamic_cast.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (requires { &T::Class; }) {
        if constexpr (std::is_same_v<decltype(&T::Class), const ClassInfo& (T::*)() const>) {
            const ClassInfo* want = &ClassInfoOf<T>();
            for (const ClassInfo* k = &c->Class(); k; k = k->base)
                if (k == want) return static_cast<T*>(c);
            return nullptr;
        }
    }
    return dynamic_cast<T*>(c);
}
template <class T>
const T* ComponentAs(const Component* c) {
    return ComponentAs<T>(const_cast<Component*>(c));
}

}  // namespace platform
