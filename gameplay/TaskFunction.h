#pragma once
// A task list: the ordered steps of one level kind's mission, with a cursor to the next
// step. Steps run through the level flow controller's event runner, so a step never runs
// inside the call that asked for it.

#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

class TaskFunction : public platform::Component {
    TB_CLASS(TaskFunction, platform::Component)

    std::vector<GameplayEvent> GameplayTasks;
    int currentIndex = 0;  // next step to run; only grows

    // Runs the step at the cursor (if any) and moves the cursor on, whether or not a step ran.
    void DoWork();
    // Runs step `index` without touching the cursor (replays and jumps from the scene).
    void DoWork(int index);

private:
    // Reached by name from animation events and messages: asks the sequencer for a step.
    void DoTaskWork();
};
