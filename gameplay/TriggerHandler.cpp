/*
 * Filters trigger contacts by tag and starts the matching event list. The three contact handlers
 * differ only in the list they pass to RunOnMatch, which checks the tags and hands the list to
 * GameManager.
 */
#include "gameplay/TriggerHandler.h"

#include "gameplay/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

void TriggerHandler::Reflect(platform::ClassBuilder<TriggerHandler>& b) {
    b.Field<&TriggerHandler::CompareTags>("CompareTags")
        .Tag()
        .Field<&TriggerHandler::TriggerEnterEvents>("TriggerEnterEvents")
        .Field<&TriggerHandler::TriggerStayEvents>("TriggerStayEvents")
        .Field<&TriggerHandler::TriggerExitEvents>("TriggerExitEvents");
}
TB_REGISTER_CLASS(TriggerHandler)

void TriggerHandler::OnTriggerEnter(platform::Collider& other) {
    RunOnMatch(other, TriggerEnterEvents);
}

void TriggerHandler::OnTriggerExit(platform::Collider& other) {
    RunOnMatch(other, TriggerExitEvents);
}

// No record of earlier contacts is kept, so the list is handed over anew at each call while the
// contact lasts.
void TriggerHandler::OnTriggerStay(platform::Collider& other) {
    RunOnMatch(other, TriggerStayEvents);
}

// The first matching tag ends the search; with CompareTags empty nothing matches and no list runs.
bool TriggerHandler::Matches(const platform::Collider& other) const {
    const platform::SceneObject& object = other.GameObject();
    for (const std::string& tag : CompareTags)
        if (object.CompareTag(tag)) return true;
    return false;
}

void TriggerHandler::RunOnMatch(const platform::Collider& other,
                                const std::vector<GameplayEvent>& events) {
    if (!Matches(other)) return;
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(events);
}
