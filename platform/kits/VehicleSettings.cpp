/*
 * Holds the two driving settings in file-local variables; the setters normalise what they store,
 * so the getters need no checks.
 */
#include "platform/kits/VehicleSettings.h"

#include <algorithm>

namespace platform::kits {

namespace {
VehicleInputMode gMode = VehicleInputMode::Keyboard;
int gScheme = 0;
}  // namespace

std::span<const EnumValue> EnumNames(VehicleInputMode) {
    // Static storage keeps the returned span valid after the call.
    static constexpr EnumValue names[] = {{"Keyboard", 0}, {"Mobile", 1}};
    return names;
}

VehicleInputMode VehicleSettings::InputMode() {
    return gMode;
}

void VehicleSettings::InputMode(VehicleInputMode mode) {
    // Any value but Mobile, such as a stray cast integer, becomes Keyboard.
    gMode =
        mode == VehicleInputMode::Mobile ? VehicleInputMode::Mobile : VehicleInputMode::Keyboard;
}

int VehicleSettings::MobileController() {
    return gScheme;
}

void VehicleSettings::MobileController(int scheme) {
    // Scheme 7 becomes 3, and -1 becomes 0.
    gScheme = std::clamp(scheme, 0, kSchemeCount - 1);
}

void VehicleSettings::Reset() {
    gMode = VehicleInputMode::Keyboard;
    gScheme = 0;
}

}  // namespace platform::kits
