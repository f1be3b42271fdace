#pragma once
// The level catalogue: the scene's level records, the order in which the player knows them,
// and the level start.

#include <vector>

#include "gameplay/LevelInfo.h"
#include "platform/core/Component.h"

class LevelHandler : public platform::Component {
    TB_CLASS(LevelHandler, platform::Component)

    static platform::Handle<LevelHandler> Instance;

    std::vector<LevelInfo> Levels;
    std::vector<int> LevelOrder;  // entry n: index into Levels of play number n + 1
    LevelInfo CurrentLevel;       // empty until a level has started
    int adIndex = 0;

    void Awake() override;

    // Starts the level the player knows as play number `index` + 1.
    void StartLevel(int index);
};
