/*
 * Supplies the name table through which LevelType values can be matched to text.
 */
#include "gameplay/LevelType.h"

namespace {
// Numbers must equal the enumerators in LevelType; a new kind needs an entry here too.
constexpr platform::EnumValue kLevelTypeNames[] = {
    {"PlowField", 0},     {"PlantSeed", 1},       {"WaterField", 2},  {"TransferGoods", 3},
    {"MilkAndWoods", 4},  {"TransferAnimals", 5}, {"GrowCrops", 6},   {"ReapCrops", 7},
    {"TransferCrops", 8}, {"VillageCarnival", 9}, {"WheatPress", 10}, {"WaterWell", 11},
};
}  // namespace

std::span<const platform::EnumValue> EnumNames(LevelType) {
    return kLevelTypeNames;
}
