/*
 * Advances a mission by matching the kind in LevelHandler's CurrentLevel against Levels and
 * calling DoWork on the list found, which holds the cursor.
 */
#include "gameplay/TaskHandler.h"

#include "gameplay/LevelHandler.h"
#include "gameplay/TaskFunction.h"
#include "platform/core/SingleInstance.h"

platform::Handle<TaskHandler> TaskHandler::Instance;

void TaskHandler::Reflect(platform::ClassBuilder<TaskHandler>& b) {
    b.Field<&TaskHandler::Levels>("Levels").Method<&TaskHandler::PerformAction>("PerformAction");
}
TB_REGISTER_CLASS(TaskHandler)

void TaskHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void TaskHandler::PerformAction() {
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    if (!catalogue) return;
    const LevelType kind = catalogue->CurrentLevel.Type;
    for (const LevelFunction& entry : Levels) {
        if (entry.Type != kind) continue;
        if (TaskFunction* tasks = entry.LevelTasks.Get()) tasks->DoWork();
        // Leaves after the first entry of the kind even if its LevelTasks is empty, so a later
        // entry is no fallback.
        return;
    }
}
