#pragma once
// One farmer of the character screen, set in the scene.

#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

struct Character {
    TB_RECORD(Character)

    std::string Name;  // shown while browsed
    float Speed = 0;   // abilities, 0..100, one bar each
    float Strength = 0;
    float Agility = 0;
    float Health = 0;
    int Price = 0;                                  // coins
    platform::Handle<platform::SceneObject> Model;  // shown only while browsed
    int VideosCount = 0;  // completed rewarded ads that open the character
};
