#pragma once
// What a component implements to receive pointer events from UIEvents. A component
// derives from Component and from PointerHandler; UIEvents reaches every active and
// enabled PointerHandler on the object an event goes to. An event by screen point goes to
// the nearest object, from the hit element up, that holds a PointerHandler.

#include "platform/math/Vector2.h"

namespace platform {

struct PointerEventData {
    int pointerId = 0;         // screen pointers 0..9; presses by object use -1
    bool hasPosition = false;  // false for presses by object (scripts, the bot)
    Vector2 position;          // screen pixels, lower-left origin
    Vector2 pressPosition;     // where the press began
    Vector2 delta;             // movement of this drag event
    Vector2 screenSize;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void HandlePointerDown(const PointerEventData&) {}
    virtual void HandlePointerUp(const PointerEventData&) {}
    // Down and up on the same object.
    virtual void HandlePointerClick(const PointerEventData&) {}
    // The pointer moved while pressed on this object.
    virtual void HandleDrag(const PointerEventData&) {}
};

}  // namespace platform
