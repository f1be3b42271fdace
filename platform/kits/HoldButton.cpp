#include "platform/kits/HoldButton.h"

#include "platform/input/Input.h"

namespace platform::kits {

void HoldButton::Reflect(ClassBuilder<HoldButton>& b) {
    b.Field<&HoldButton::drivesAxis>("drivesAxis")
        .Field<&HoldButton::axis>("axis")
        .Field<&HoldButton::axisValue>("axisValue");
}
TB_REGISTER_CLASS(HoldButton)

void HoldButton::SetPressing(bool on) {
    pressing_ = on;
    // The axis gets back exactly what it was given, even if the fields changed meanwhile.
    if (on && drivesAxis && !contributing_) {
        contributing_ = true;
        contributedAxis_ = axis;
        contributedValue_ = axisValue;
        Input::AddControlAxis(contributedAxis_, contributedValue_);
    } else if (!on && contributing_) {
        contributing_ = false;
        Input::RemoveControlAxis(contributedAxis_, contributedValue_);
    }
}

}  // namespace platform::kits
