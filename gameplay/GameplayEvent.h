#pragma once
// One step of a level script, set in the scene: wait, switch objects on and off, call the
// scene-set callbacks. Lists of these are run by GameManager::InvokeEvents.

#include <string>
#include <vector>

#include "platform/core/CallbackList.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

struct GameplayEvent {
    TB_RECORD(GameplayEvent)

    std::string Name;  // editor label
    float Time = 0;    // seconds of game time to wait first; 0 or less waits one frame
    std::vector<platform::Handle<platform::SceneObject>> ObjectsToEnable;
    std::vector<platform::Handle<platform::SceneObject>> ObjectsToDisable;
    platform::CallbackList DoWork;  // invoked last
};
