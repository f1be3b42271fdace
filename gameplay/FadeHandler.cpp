/*
 * Runs a fade in two halves joined by the stored reason. ShowFade saves the reason and activates
 * an overlay from the HUD; DoFadeWork later picks the event list for that reason and hands it to
 * GameManager. Start triggers the first fade itself.
 */
#include "gameplay/FadeHandler.h"

#include "gameplay/GameManager.h"
#include "gameplay/UIHandler.h"
#include "platform/core/SingleInstance.h"

platform::Handle<FadeHandler> FadeHandler::Instance;

namespace {
// Each number must equal the FadeReason value of the same name.
constexpr platform::EnumValue kFadeReasonNames[] = {
    {"GameStart", 0}, {"Task", 1},    {"Anim", 2},    {"LevelComplete", 3},
    {"LevelFail", 4}, {"Respawn", 5}, {"CutWood", 6},
};
}  // namespace

std::span<const platform::EnumValue> EnumNames(FadeReason) {
    return kFadeReasonNames;
}

void FadeHandler::Reflect(platform::ClassBuilder<FadeHandler>& b) {
    b.Field<&FadeHandler::GameStartEvents>("GameStartEvents")
        .Field<&FadeHandler::TaskEvents>("TaskEvents")
        .Field<&FadeHandler::AnimEvents>("AnimEvents")
        .Field<&FadeHandler::CompleteEvents>("CompleteEvents")
        .Field<&FadeHandler::FailEvents>("FailEvents")
        .Field<&FadeHandler::RespawnEvents>("RespawnEvents")
        .Field<&FadeHandler::CutWoodEvents>("CutWoodEvents")
        .Field<&FadeHandler::reason>("reason")
        .Method<static_cast<void (FadeHandler::*)(int)>(&FadeHandler::ShowFade)>("ShowFade")
        .Method<&FadeHandler::DoFadeWork>("DoFadeWork");
}
TB_REGISTER_CLASS(FadeHandler)

void FadeHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void FadeHandler::Start() {
    ShowFade(FadeReason::GameStart);
}

void FadeHandler::ShowFade(FadeReason newReason) {
    // Stored before the HUD is looked up, so DoFadeWork has the reason even when no overlay could
    // be shown. A second fade replaces it: if Respawn follows Task before the work is done,
    // RespawnEvents run and TaskEvents do not.
    reason = newReason;
    UIHandler* hud = UIHandler::Instance.Get();
    if (!hud) return;
    const int value = static_cast<int>(newReason);
    // Two overlays serve seven reasons: 0 uses GameStartFade, 1 to 6 share TaskFade, and a value
    // such as 7 leaves this null.
    platform::SceneObject* overlay = nullptr;
    if (newReason == FadeReason::GameStart)
        overlay = hud->GameStartFade.Get();
    else if (value >= 1 && value <= 6)
        overlay = hud->TaskFade.Get();
    if (overlay) overlay->SetActive(true);
}

// The overload registered for calls by name. The number is cast without a range check; 7 is stored
// as it is, and DoFadeWork then finds no list for it.
void FadeHandler::ShowFade(int newReason) {
    ShowFade(static_cast<FadeReason>(newReason));
}

void FadeHandler::DoFadeWork() {
    const std::vector<GameplayEvent>* events = nullptr;
    switch (reason) {
        case FadeReason::GameStart:
            events = &GameStartEvents;
            break;
        case FadeReason::Task:
            events = &TaskEvents;
            break;
        case FadeReason::Anim:
            events = &AnimEvents;
            break;
        case FadeReason::LevelComplete:
            events = &CompleteEvents;
            break;
        case FadeReason::LevelFail:
            events = &FailEvents;
            break;
        case FadeReason::Respawn:
            events = &RespawnEvents;
            break;
        case FadeReason::CutWood:
            events = &CutWoodEvents;
            break;
    }
    if (!events) return;
    // The manager runs a copy in its own routine, so this returns before the first event has run.
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(*events);
}
