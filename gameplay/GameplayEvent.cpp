/*
 * Registers the fields of a script step under their names, with the wait time constrained to be
 * non-negative.
 */
#include "gameplay/GameplayEvent.h"

void GameplayEvent::Reflect(platform::RecordBuilder<GameplayEvent>& b) {
    b.Field<&GameplayEvent::Name>("Name")
        .Field<&GameplayEvent::Time>("Time")
        .NonNegative()
        .Field<&GameplayEvent::ObjectsToEnable>("ObjectsToEnable")
        .Field<&GameplayEvent::ObjectsToDisable>("ObjectsToDisable")
        .Field<&GameplayEvent::DoWork>("DoWork");
}
