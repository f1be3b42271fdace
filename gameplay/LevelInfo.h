#pragma once
// The records of the level catalogue: one level, and one of its help texts.

#include <string>
#include <vector>

#include "gameplay/Anim.h"
#include "gameplay/GameplayEvent.h"
#include "gameplay/LevelType.h"
#include "platform/core/Transform.h"

struct HelpText {
    TB_RECORD(HelpText)

    std::string Name;         // editor label
    std::string Description;  // shown in upper case by the help dialog
};

struct LevelInfo {
    TB_RECORD(LevelInfo)

    std::string Name;                                      // editor label
    platform::Handle<platform::SceneObject> ParentObject;  // the level's content, shown at start
    std::string Objective;
    platform::Handle<platform::Transform> PlayerPOS;  // where the walking player starts
    LevelType Type{};
    std::vector<GameplayEvent> OnLevelStart;
    std::vector<HelpText> Instructions;
    platform::Handle<Anim> CompleteAnim;  // may be empty
    platform::Handle<Anim> FailAnim;      // may be empty
    float Time = 0;                       // countdown start, whole seconds
    int Reward = 0;                       // coins paid on completion
};
