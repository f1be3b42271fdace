/*
 * Passes one of two event lists to GameManager on enable and disable. With no GameManager instance
 * the notification is dropped, and nothing is kept to run later.
 */
#include "gameplay/TimedObjectHandler.h"

#include "gameplay/GameManager.h"

void TimedObjectHandler::Reflect(platform::ClassBuilder<TimedObjectHandler>& b) {
    b.Field<&TimedObjectHandler::OnEnableEvents>("OnEnableEvents")
        .Field<&TimedObjectHandler::OnDisableEvents>("OnDisableEvents");
}
TB_REGISTER_CLASS(TimedObjectHandler)

void TimedObjectHandler::OnEnable() {
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(OnEnableEvents);
}

void TimedObjectHandler::OnDisable() {
    if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvents(OnDisableEvents);
}
