#pragma once
// Screen fades: starts the overlay for a reason and, once the overlay reports the screen
// covered, runs the event list that belongs to that reason.

#include <span>
#include <vector>

#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

enum class FadeReason : int {
    GameStart = 0,
    Task = 1,
    Anim = 2,
    LevelComplete = 3,
    LevelFail = 4,
    Respawn = 5,
    CutWood = 6,
};

std::span<const platform::EnumValue> EnumNames(FadeReason);

class FadeHandler : public platform::Component {
    TB_CLASS(FadeHandler, platform::Component)

    static platform::Handle<FadeHandler> Instance;

    std::vector<GameplayEvent> GameStartEvents;
    std::vector<GameplayEvent> TaskEvents;
    std::vector<GameplayEvent> AnimEvents;
    std::vector<GameplayEvent> CompleteEvents;
    std::vector<GameplayEvent> FailEvents;
    std::vector<GameplayEvent> RespawnEvents;
    std::vector<GameplayEvent> CutWoodEvents;
    FadeReason reason{};  // the reason of the fade started last

    void Awake() override;
    // Every gameplay scene begins with a game-start fade.
    void Start() override;

    // Stores the reason and shows its overlay; a value outside the reasons shows none.
    void ShowFade(FadeReason reason);
    void ShowFade(int reason);
    // The overlay has covered the screen: run the stored reason's events.
    void DoFadeWork();
};
