#pragma once
// Routes pointer input to the UI. Two ways in, one set of handlers (PointerHandler):
//
// - By screen point (the window, the timeline's pointer actions): PointerDown hit-tests
//   the active canvases, topmost first (higher sortingOrder, then later in hierarchy order;
//   inside a canvas later elements draw over earlier ones), picks the topmost element whose
//   rect holds the point and that catches the pointer (an enabled Graphic with
//   raycastTarget, or any PointerHandler), and sends the press to the nearest object from
//   there up that holds a PointerHandler. PointerMove drags what is pressed; PointerUp
//   releases it and clicks it when the pointer is still over it.
// - By object (scripts, the timeline's click / hold / release, the campaign bot): Press,
//   Release, Click and Drag act on the named object (or the nearest ancestor with a
//   handler) as a finger would, without a position. Objects that are not active in
//   hierarchy get nothing.
//
// Presses are weak: a pressed object that is destroyed is simply forgotten. Per-frame
// drag movement is reset by EndFrame (the input system calls it at the end of each frame).
// Main thread only; the state is process-wide and reads through handles, so it survives
// scene loads harmlessly.

#include <cstddef>

#include "platform/core/SceneObject.h"
#include "platform/math/Vector2.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

class World;

class UIEvents {
public:
    static constexpr int kMaxPointers = 10;

    // --- By screen point ---------------------------------------------------------------
    // The topmost element under the point that catches the pointer; null when none.
    static SceneObject* HitTest(World& world, Vector2 screenPoint, Vector2 screenSize);
    // Pointer `id` (0..kMaxPointers-1) goes down / moves / goes up at a screen point, on
    // the current world with the device's screen size.
    static void PointerDown(Vector2 screenPoint, int pointerId = 0);
    static void PointerMove(Vector2 screenPoint, int pointerId = 0);
    static void PointerUp(Vector2 screenPoint, int pointerId = 0);
    static bool IsPointerDown(int pointerId = 0);

    // --- By object -----------------------------------------------------------------------
    // Down, up and click. False when nothing on or above the object handles pointers.
    static bool Click(SceneObject& object);
    // Holds the object until Release. Pressing an object already held does nothing.
    static bool Press(SceneObject& object);
    static bool Release(SceneObject& object);
    // Moves a press by object: a drag without position. False when the object is not held.
    static bool Drag(SceneObject& object, Vector2 delta);
    static bool IsHeld(const SceneObject& object);

    // --- Per frame -----------------------------------------------------------------------
    // This frame's drag movement of every pointer pressed on `object` (screen pixels).
    static Vector2 FrameDragDelta(const SceneObject& object);
    // Clears the per-frame drag movement.
    static void EndFrame();
    // Forgets every press (tests, a new world).
    static void Reset();

    // The screen size pointer positions refer to (the device's screen).
    static Vector2 ScreenSize();
};

}  // namespace platform
