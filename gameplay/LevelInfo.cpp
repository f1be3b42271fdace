/*
 * Binds the fields of help texts and level records to their names. NonNegative constrains the
 * field registered just before it, so it covers Time and Reward and leaves the others
 * unconstrained.
 */
#include "gameplay/LevelInfo.h"

void HelpText::Reflect(platform::RecordBuilder<HelpText>& b) {
    b.Field<&HelpText::Name>("Name").Field<&HelpText::Description>("Description");
}

void LevelInfo::Reflect(platform::RecordBuilder<LevelInfo>& b) {
    b.Field<&LevelInfo::Name>("Name")
        .Field<&LevelInfo::ParentObject>("ParentObject")
        .Field<&LevelInfo::Objective>("Objective")
        .Field<&LevelInfo::PlayerPOS>("PlayerPOS")
        .Field<&LevelInfo::Type>("Type")
        .Field<&LevelInfo::OnLevelStart>("OnLevelStart")
        .Field<&LevelInfo::Instructions>("Instructions")
        .Field<&LevelInfo::CompleteAnim>("CompleteAnim")
        .Field<&LevelInfo::FailAnim>("FailAnim")
        .Field<&LevelInfo::Time>("Time")
        .NonNegative()
        .Field<&LevelInfo::Reward>("Reward")
        .NonNegative();
}
