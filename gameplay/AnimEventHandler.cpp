/*
 * Runs an entry of OnAnimEvents by index: the call checks the index and starts a routine, which
 * waits out the entry's delay, switches its objects and then invokes its bound work.
 */
#include "gameplay/AnimEventHandler.h"

#include "platform/core/SceneObject.h"

void AnimEventHandler::Reflect(platform::ClassBuilder<AnimEventHandler>& b) {
    b.Field<&AnimEventHandler::OnAnimEvents>("OnAnimEvents")
        .Method<&AnimEventHandler::TriggerAnimEvent>("TriggerAnimEvent");
}
TB_REGISTER_CLASS(AnimEventHandler)

void AnimEventHandler::TriggerAnimEvent(int index) {
    if (index < 0 || index >= static_cast<int>(OnAnimEvents.size())) return;
    StartRoutine(TriggerAnimEventTimed(index));
}

platform::Routine AnimEventHandler::TriggerAnimEventTimed(int index) {
    // Copied before the wait, so a later change to Time does not move an event already under way.
    const float delay = OnAnimEvents[static_cast<size_t>(index)].Time;
    if (delay > 0) {
        const platform::WaitForSeconds wait(delay);
        co_await wait;
    }
    // Read again after the wait: the list belongs to the scene and may have changed.
    if (index >= static_cast<int>(OnAnimEvents.size())) co_return;
    // Taken only after the wait: a reference held across it would dangle if the list were
    // reallocated.
    const GameplayEvent& event = OnAnimEvents[static_cast<size_t>(index)];
    for (const auto& object : event.ObjectsToEnable)
        if (platform::SceneObject* o = object.Get()) o->SetActive(true);
    // Runs after the enabling, so an object in both lists ends up inactive.
    for (const auto& object : event.ObjectsToDisable)
        if (platform::SceneObject* o = object.Get()) o->SetActive(false);
    event.DoWork.Invoke();
}
