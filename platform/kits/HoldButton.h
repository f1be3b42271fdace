#pragma once
// A press-and-hold button: Pressing() is true from a pointer down on it (or
// UIEvents::Press) to the pointer up (or UIEvents::Release), and false while it is not
// active and enabled. With drivesAxis set, it adds `axisValue` to `axis` of Input while
// pressed, which makes on-screen gas, brake and steering buttons.

#include "platform/core/Component.h"
#include "platform/input/InputCodes.h"
#include "platform/ui/HeldLook.h"
#include "platform/ui/PointerHandler.h"

namespace platform::kits {

class HoldButton : public Component, public PointerHandler, public HeldLook {
    TB_CLASS(HoldButton, Component)

    bool drivesAxis = false;
    InputAxis axis = InputAxis::Throttle;
    float axisValue = 1;

    bool Pressing() const { return pressing_; }
    bool LooksHeld() const override { return pressing_; }

    void OnDisable() override { SetPressing(false); }
    void HandlePointerDown(const PointerEventData&) override { SetPressing(true); }
    void HandlePointerUp(const PointerEventData&) override { SetPressing(false); }

private:
    void SetPressing(bool on);

    bool pressing_ = false;
    bool contributing_ = false;
    InputAxis contributedAxis_ = InputAxis::Throttle;
    float contributedValue_ = 0;
};

}  // namespace platform::kits
