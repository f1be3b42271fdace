#pragma once
// Links a level kind to the task list that runs its mission; set in the scene on the task
// sequencer. Several kinds may share one list.

#include <string>

#include "gameplay/LevelType.h"
#include "platform/core/Reflect.h"

class TaskFunction;

struct LevelFunction {
    TB_RECORD(LevelFunction)

    std::string Name;  // editor label
    LevelType Type{};
    platform::Handle<TaskFunction> LevelTasks;
};
