/*
 * Exposes a level kind, its label and its task list to reflection by name.
 */
#include "gameplay/LevelFunction.h"

#include "gameplay/TaskFunction.h"

void LevelFunction::Reflect(platform::RecordBuilder<LevelFunction>& b) {
    b.Field<&LevelFunction::Name>("Name")
        .Field<&LevelFunction::Type>("Type")
        .Field<&LevelFunction::LevelTasks>("LevelTasks");
}
