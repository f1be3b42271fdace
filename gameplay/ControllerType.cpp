/*
 * Pairs the controller types with their names; the numbers must match the enum's values.
 */
#include "gameplay/ControllerType.h"

namespace Halvo::Tillbrook::Core {

namespace {
constexpr platform::EnumValue kControllerTypeNames[] = {
    {"ThirdPerson", 0}, {"Car", 1}, {"Horse", 2}};
}  // namespace

std::span<const platform::EnumValue> EnumNames(ControllerType) {
    return kControllerTypeNames;
}

}  // namespace Halvo::Tillbrook::Core
