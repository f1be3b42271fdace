#pragma once
// Process-wide settings of the driving kit: whether driving input comes from the keyboard
// or the mobile on-screen controls, and which mobile steering scheme those controls use
// (0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick). The front end reads them to
// show the matching controls; the vehicle reads the axes either way.

#include <span>

#include "platform/core/ClassInfo.h"

namespace platform::kits {

enum class VehicleInputMode : int { Keyboard, Mobile };
std::span<const EnumValue> EnumNames(VehicleInputMode);

class VehicleSettings {
public:
    static constexpr int kSchemeCount = 4;

    static VehicleInputMode InputMode();
    static void InputMode(VehicleInputMode mode);
    // 0..3; a value outside is clamped into the range.
    static int MobileController();
    static void MobileController(int scheme);
    // Back to Keyboard and scheme 0 (tests).
    static void Reset();
};

}  // namespace platform::kits
