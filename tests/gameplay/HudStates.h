#pragma once
// The gameplay HUD's states as the level flow shows them (on foot, driving, riding, each
// activity button, each panel and fade), as the objects below "HUD" each switches on.

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace hudtest {

struct HudState {
    const char* name;
    std::vector<std::string> shown;  // below "HUD", switched on
    const char* cover;               // a panel or fade that covers the screen, or null
};

// Every HUD object a state switches, below "HUD".
inline const std::vector<std::string>& Switched() {
    static const std::vector<std::string> switched = {"HUDCanvas",
                                                      "CF2Panel",
                                                      "RCCCanvas",
                                                      "HorseCanvas",
                                                      "ObjectivePanel",
                                                      "HelpDialog",
                                                      "PausePanel",
                                                      "RespawnPanel",
                                                      "CompletePanel",
                                                      "FailPanel",
                                                      "TaskFade",
                                                      "GameStartFade",
                                                      "CF2Panel/GetInBtn",
                                                      "CF2Panel/MountBtn",
                                                      "HUDCanvas/MilkBtn",
                                                      "HUDCanvas/WaterWellBtn",
                                                      "HUDCanvas/HitAxeBtn",
                                                      "HUDCanvas/FarmingProgress",
                                                      "HUDCanvas/MilkProgress",
                                                      "HUDCanvas/WellProgress"};
    return switched;
}

inline const std::vector<HudState>& States() {
    static const std::vector<HudState> states = {
        {"on foot",
         {"HUDCanvas", "CF2Panel", "CF2Panel/GetInBtn", "CF2Panel/MountBtn",
          "HUDCanvas/FarmingProgress", "HUDCanvas/MilkProgress", "HUDCanvas/WellProgress"},
         nullptr},
        {"milking",
         {"HUDCanvas", "CF2Panel", "HUDCanvas/MilkBtn", "HUDCanvas/MilkProgress"},
         nullptr},
        {"drawing water", {"HUDCanvas", "CF2Panel", "HUDCanvas/WaterWellBtn"}, nullptr},
        {"cutting wood", {"HUDCanvas", "CF2Panel", "HUDCanvas/HitAxeBtn"}, nullptr},
        {"driving", {"HUDCanvas", "RCCCanvas", "HUDCanvas/FarmingProgress"}, nullptr},
        {"riding", {"HUDCanvas", "HorseCanvas"}, nullptr},
        {"objective", {"HUDCanvas", "CF2Panel", "ObjectivePanel"}, "ObjectivePanel"},
        {"help", {"HUDCanvas", "CF2Panel", "HelpDialog"}, "HelpDialog"},
        // The steering picker comes with the pause panel.
        {"paused", {"HUDCanvas", "RCCCanvas", "PausePanel"}, "PausePanel"},
        {"respawn question", {"HUDCanvas", "RCCCanvas", "RespawnPanel"}, "RespawnPanel"},
        {"level complete", {"HUDCanvas", "CF2Panel", "CompletePanel"}, "CompletePanel"},
        {"level failed", {"HUDCanvas", "RCCCanvas", "FailPanel"}, "FailPanel"},
        {"task fade", {"HUDCanvas", "CF2Panel", "ObjectivePanel", "TaskFade"}, "TaskFade"},
        {"game start fade", {"HUDCanvas", "GameStartFade"}, "GameStartFade"},
    };
    return states;
}

// Switches the HUD below `hud` to the state; false when one of its objects is missing.
inline bool Show(platform::SceneObject& hud, const HudState& state) {
    bool found = true;
    for (const std::string& path : Switched())
        if (platform::SceneObject* o = hud.FindChild(path))
            o->SetActive(false);
        else
            found = false;
    for (const std::string& path : state.shown)
        if (platform::SceneObject* o = hud.FindChild(path))
            o->SetActive(true);
        else
            found = false;
    return found;
}

}  // namespace hudtest
