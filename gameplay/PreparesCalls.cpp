/*
 * Walks the callbacks bound in a level's task lists and start events and offers them to their
 * targets ahead of play. The start events come from LevelHandler's CurrentLevel, so that must
 * already hold the level being prepared.
 */
#include "gameplay/PreparesCalls.h"

#include <vector>

#include "gameplay/LevelHandler.h"
#include "gameplay/TaskFunction.h"
#include "platform/core/SceneObject.h"

namespace {

void Offer(const std::vector<GameplayEvent>& events) {
    for (const GameplayEvent& event : events)
        for (const platform::CallbackEntry& call : event.DoWork.Entries()) {
            // The cast gives null for an empty target or one that does not implement
            // PreparesCalls, and such entries are skipped.
            auto* target = dynamic_cast<PreparesCalls*>(call.target.Get());
            if (target && call.method) target->PrepareCall(*call.method, call.arg);
        }
}

}  // namespace

void PreparesCalls::PrepareLevel(platform::SceneObject& content) {
    std::vector<TaskFunction*> steps;
    content.GetComponentsInChildren(steps, true);
    for (const TaskFunction* list : steps) Offer(list->GameplayTasks);
    if (const LevelHandler* catalogue = LevelHandler::Instance.Get())
        Offer(catalogue->CurrentLevel.OnLevelStart);
}
