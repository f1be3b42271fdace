#pragma once
// One card of the level screen, set in the scene.

#include <memory>
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

struct Level {
    TB_RECORD(Level)

    std::string Name;                             // not read by the screen
    platform::Handle<platform::Button> LevelBtn;  // its click calls LevelClick(index)
    platform::Handle<platform::Image> BackgrounImage;
    std::shared_ptr<platform::Sprite> Background;  // put into BackgrounImage
    platform::Handle<platform::Text> LevelNum;
    platform::Handle<platform::Text> LevelText;
    std::string LevelDescription;
    platform::Handle<platform::SceneObject> Lock;        // padlock of a closed level
    platform::Handle<platform::SceneObject> Glow;        // highlight of the selected card
    platform::Handle<platform::SceneObject> WatchAdBtn;  // opens the level for a rewarded ad
};
