/*
 * Supplies the name and number tables of the two sound enums; the argument's type picks the table
 * and its value is ignored.
 */
#include "core/SoundCues.h"

namespace Halvo::Tillbrook::Core {

namespace {
// Kept by hand in step with the enumerators in SoundCues.h.
constexpr platform::EnumValue kMusicNames[] = {{"MainMenu", 1}, {"Gameplay", 2}};
constexpr platform::EnumValue kAudioNames[] = {
    {"Button", 1}, {"Coin", 2},       {"Batch", 3},      {"Milk", 4},
    {"Axe", 5},    {"SkinChange", 6}, {"Checkpoint", 7}, {"ReachPoint", 8},
};
}  // namespace

std::span<const platform::EnumValue> EnumNames(Music) {
    return kMusicNames;
}
std::span<const platform::EnumValue> EnumNames(Audio) {
    return kAudioNames;
}

}  // namespace Halvo::Tillbrook::Core
