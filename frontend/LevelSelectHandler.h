#pragma once
// The level screen: one card per level, open ones clickable, the first closed one offered for
// a rewarded ad; next stores the chosen level and goes on to the character screen.

#include <vector>

#include "frontend/Level.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class LevelSelectHandler : public platform::Component {
    TB_CLASS(LevelSelectHandler, platform::Component)

    static platform::Handle<LevelSelectHandler> Instance;

    std::vector<Level> Levels;  // index 0 is level 1
    platform::Handle<platform::SceneObject> NextBtn;

    void Awake() override;
    void Start() override;

    // Redraws every card from the stored number of open levels, then selects card 0.
    void LevelSelection();
    // Selects card `num`: its glow alone shows, and the next button.
    void LevelClick(int num);
    // Offers a rewarded ad on the top bar that opens one more level.
    void WatchAdUnlock();
    // Reports the choice, asks for the placement's interstitial, stores the level, moves on.
    void LevelNext();
    void BackBtn();

    int SelectedLevel() const { return currentLevel; }

private:
    int currentLevel = 0;
};
