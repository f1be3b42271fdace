#pragma once
// Whether a pointer is held on this UI element: down sets it, up clears it.

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

class ButtonPress : public platform::Component, public platform::PointerHandler {
    TB_CLASS(ButtonPress, platform::Component)

    bool buttonPressed = false;

    void TogglePress(bool pressed) { buttonPressed = pressed; }

    void HandlePointerDown(const platform::PointerEventData&) override { buttonPressed = true; }
    void HandlePointerUp(const platform::PointerEventData&) override { buttonPressed = false; }
};
