#pragma once
// Something drawn over the game that takes pointer presses before the UI does (the
// simulated ads). The window input asks it first; a press it takes, with that pointer's
// moves and release, never reaches the UI behind it.

#include "platform/math/Vector2.h"

namespace platform::window {

class PointerInterceptor {
public:
    virtual ~PointerInterceptor() = default;
    // Pointer `pointer` (0 the mouse, 1..9 fingers) went down at a screen point (pixels,
    // origin lower-left, y up). True: it is taken, the UI does not see it.
    virtual bool TakePointerDown(int pointer, Vector2 screenPoint, Vector2 screenSize) = 0;
    // The release of that pointer's press taken by TakePointerDown.
    virtual void TakePointerUp(int pointer, Vector2 screenPoint, Vector2 screenSize) = 0;
    // True while the game must get no key, axis or pointer input at all (a full-screen ad).
    virtual bool BlocksGameInput() const = 0;
};

}  // namespace platform::window
