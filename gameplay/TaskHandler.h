#pragma once
// The task sequencer: knows which task list belongs to which level kind and advances the
// running level's list by one step on request. Keeps no state of its own; the level kind is
// read at every call.

#include <vector>

#include "gameplay/LevelFunction.h"
#include "platform/core/Component.h"

class TaskHandler : public platform::Component {
    TB_CLASS(TaskHandler, platform::Component)

    static platform::Handle<TaskHandler> Instance;

    std::vector<LevelFunction> Levels;  // first entry of a kind wins

    void Awake() override;

    // One step of the first task list registered for the running level's kind; nothing when
    // there is no level or no list for its kind.
    void PerformAction();
};
