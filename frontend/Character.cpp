/*
 * Maps the record's fields to the names scene data uses for them, so a changed string would no
 * longer match existing scenes.
 */
#include "frontend/Character.h"

void Character::Reflect(platform::RecordBuilder<Character>& b) {
    b.Field<&Character::Name>("Name")
        .Field<&Character::Speed>("Speed")
        .Field<&Character::Strength>("Strength")
        .Field<&Character::Agility>("Agility")
        .Field<&Character::Health>("Health")
        .Field<&Character::Price>("Price")
        .Field<&Character::Model>("Model")
        .Field<&Character::VideosCount>("VideosCount");
}
