#pragma once
// The kind of a level; picks the task list that runs its mission.

#include <span>

#include "platform/core/ClassInfo.h"

enum class LevelType : int {
    PlowField = 0,
    PlantSeed = 1,
    WaterField = 2,
    TransferGoods = 3,
    MilkAndWoods = 4,
    TransferAnimals = 5,
    GrowCrops = 6,
    ReapCrops = 7,
    TransferCrops = 8,
    VillageCarnival = 9,
    WheatPress = 10,
    WaterWell = 11,
};

std::span<const platform::EnumValue> EnumNames(LevelType);
