/*
 * Registers the card's fields under the names the scene uses to fill them; the record has no
 * behaviour of its own, and LevelSelectHandler reads and draws it.
 */
#include "frontend/Level.h"

void Level::Reflect(platform::RecordBuilder<Level>& b) {
    b.Field<&Level::Name>("Name")
        .Field<&Level::LevelBtn>("LevelBtn")
        .Field<&Level::BackgrounImage>("BackgrounImage")
        .Field<&Level::Background>("Background")
        .Field<&Level::LevelNum>("LevelNum")
        .Field<&Level::LevelText>("LevelText")
        .Field<&Level::LevelDescription>("LevelDescription")
        .Field<&Level::Lock>("Lock")
        .Field<&Level::Glow>("Glow")
        .Field<&Level::WatchAdBtn>("WatchAdBtn");
}
