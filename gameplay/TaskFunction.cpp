/*
 * Hands mission steps to GameManager, either at the cursor or at a given index. DoTaskWork instead
 * goes through TaskHandler, which picks the list by the running level's kind, so the step may come
 * from a list other than this one.
 */
#include "gameplay/TaskFunction.h"

#include "gameplay/GameManager.h"
#include "gameplay/TaskHandler.h"

void TaskFunction::Reflect(platform::ClassBuilder<TaskFunction>& b) {
    b.Field<&TaskFunction::GameplayTasks>("GameplayTasks")
        .Field<&TaskFunction::currentIndex>("currentIndex")
        .Method<static_cast<void (TaskFunction::*)()>(&TaskFunction::DoWork)>("DoWork")
        .Method<static_cast<void (TaskFunction::*)(int)>(&TaskFunction::DoWork)>("DoWork")
        .Method<&TaskFunction::DoTaskWork>("DoTaskWork");
}
TB_REGISTER_CLASS(TaskFunction)

void TaskFunction::DoWork() {
    if (currentIndex < static_cast<int>(GameplayTasks.size())) DoWork(currentIndex);
    // With 3 steps, the fourth call runs nothing and still leaves currentIndex at 4.
    ++currentIndex;
}

void TaskFunction::DoWork(int index) {
    if (index < 0 || index >= static_cast<int>(GameplayTasks.size())) return;
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    manager->InvokeEvent(GameplayTasks[static_cast<size_t>(index)]);
}

void TaskFunction::DoTaskWork() {
    if (TaskHandler* sequencer = TaskHandler::Instance.Get()) sequencer->PerformAction();
}
