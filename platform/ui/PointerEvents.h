#pragma once
// Pointer down and up on a UI element as callback lists the scene binds (and C++
// listeners game code adds). PointerDown / PointerUp run them, when the object is active
// and the component enabled; UIEvents calls them for pointers and presses by object.

#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

class PointerEvents : public Component, public PointerHandler {
    TB_CLASS(PointerEvents, Component)

    CallbackList onPointerDown;
    CallbackList onPointerUp;

    void PointerDown();
    void PointerUp();
    CallbackList& OnPointerDown() { return onPointerDown; }
    CallbackList& OnPointerUp() { return onPointerUp; }

    void HandlePointerDown(const PointerEventData&) override { PointerDown(); }
    void HandlePointerUp(const PointerEventData&) override { PointerUp(); }
};

}  // namespace platform
