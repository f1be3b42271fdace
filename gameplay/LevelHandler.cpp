/*
 * Starts a level from a zero-based play index. The index goes through LevelOrder to a record in
 * Levels, and the copy kept in CurrentLevel is what the task sequencer and the call preparation
 * read afterwards. StartLevel then shows the content, places the player, refreshes the coin text
 * and hands over the start events.
 */
#include "gameplay/LevelHandler.h"

#include <string>

#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "gameplay/PreparesCalls.h"
#include "gameplay/UIHandler.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/Text.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;

platform::Handle<LevelHandler> LevelHandler::Instance;

void LevelHandler::Reflect(platform::ClassBuilder<LevelHandler>& b) {
    b.Field<&LevelHandler::Levels>("Levels")
        .Field<&LevelHandler::LevelOrder>("LevelOrder")
        .IndexInto("Levels")
        .Unique()
        .Field<&LevelHandler::CurrentLevel>("CurrentLevel")
        .Field<&LevelHandler::adIndex>("adIndex")
        .Method<&LevelHandler::StartLevel>("StartLevel");
}
TB_REGISTER_CLASS(LevelHandler)

void LevelHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void LevelHandler::StartLevel(int index) {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::LevelPlay, {std::to_string(index + 1)});
    StaticVariables::IsFirstTime(false);

    // A play number or order entry outside the lists starts nothing rather than crashing.
    if (index < 0 || index >= static_cast<int>(LevelOrder.size())) return;
    // Two lookups: with LevelOrder {2, 0, 1}, index 0 is play number 1 and selects Levels[2].
    const int record = LevelOrder[static_cast<size_t>(index)];
    if (record < 0 || record >= static_cast<int>(Levels.size())) return;
    // Must be set before PrepareLevel below, which reads the start events from CurrentLevel rather
    // than taking them as an argument.
    CurrentLevel = Levels[static_cast<size_t>(record)];

    if (platform::SceneObject* content = CurrentLevel.ParentObject.Get()) {
        content->SetActive(true);
        // What the level's steps will build in play is built now, before play begins.
        PreparesCalls::PrepareLevel(*content);
    }
    GameManager* manager = GameManager::Instance.Get();
    if (manager) manager->SetPlayerPosition(CurrentLevel.PlayerPOS.Get());
    if (UIHandler* hud = UIHandler::Instance.Get())
        if (platform::Text* cash = hud->CashText.Get())
            cash->SetText(std::to_string(StaticVariables::TotalCoins()));
    // Comes last so that the start events are handed over with the content active and the player
    // placed.
    if (manager) manager->InvokeEvents(CurrentLevel.OnLevelStart);
}
