/*
 * Forwards a component's requests to its owner and to the world's routine and call schedulers.
 * Scheduled calls go by name: the class record turns the name into a MethodInfo, and that pointer
 * is what the scheduler stores and compares. The world is reached through `owner_`, which is null
 * during construction, so these calls must wait until the component has an owner.
 */
#include "platform/core/Component.h"

#include <cstdio>

#include "platform/core/World.h"

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
World& Component::GetWorld() const {
    return owner_->GetWorld();
}

// The check is on the object alone: a disabled component on an active object may still start a
// routine.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_->ActiveInHierarchy()) {
        std::fprintf(stderr, "%s: a routine cannot start on an inactive object\n",
                     Class().name.c_str());
        return {};
    }
    World& world = GetWorld();
    return world.Routines().Start(*this, std::move(routine), world.Clock().frameCount);
}

void Component::StopRoutine(RoutineHandle routine) {
    GetWorld().Routines().Stop(routine);
}
void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(*this);
}
bool Component::IsRoutineRunning(RoutineHandle routine) const {
    return GetWorld().Routines().IsRunning(routine);
}

namespace {
// Reports a missing name and returns null, so the caller schedules nothing. `%.*s` is needed
// because a string_view has no terminating zero.
const MethodInfo* ScheduledMethod(const Component& c, std::string_view name) {
    const MethodInfo* m = c.Class().FindMethod(name);
    if (!m)
        std::fprintf(stderr, "%s has no method %.*s without arguments to schedule\n",
                     c.Class().name.c_str(), static_cast<int>(name.size()), name.data());
    return m;
}
}  // namespace

void Component::Invoke(std::string_view method, float delay) {
    if (const MethodInfo* m = ScheduledMethod(*this, method))
        GetWorld().Invokes().Schedule(*this, *m, GetWorld().Clock().time, delay, -1);
}

// To the scheduler a negative period means a single call, so it is raised to 0 here.
void Component::InvokeRepeating(std::string_view method, float delay, float period) {
    if (const MethodInfo* m = ScheduledMethod(*this, method))
        GetWorld().Invokes().Schedule(*this, *m, GetWorld().Clock().time, delay,
                                      period < 0 ? 0 : period);
}

void Component::CancelInvoke() {
    GetWorld().Invokes().Cancel(*this, nullptr);
}

// An unknown name must stop here: a null method passed on would cancel every scheduled call of the
// component.
void Component::CancelInvoke(std::string_view method) {
    if (const MethodInfo* m = Class().FindMethod(method)) GetWorld().Invokes().Cancel(*this, m);
}

bool Component::IsInvoking(std::string_view method) const {
    const MethodInfo* m = Class().FindMethod(method);
    return m && GetWorld().Invokes().IsScheduled(*this, m);
}

bool Component::IsInvoking() const {
    return GetWorld().Invokes().IsScheduled(*this, nullptr);
}

}  // namespace platform
