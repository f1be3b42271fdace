#pragma once
// Routes pointer input to the UI (PointerHandler). Every press goes through one hit test,
// whoever makes it:
//
// - By screen point (the window, the timeline's pointer actions): PointerDown first asks
//   the interceptor (the ad overlay) whether it takes the press; otherwise it hit-tests the
//   active canvases, topmost first (higher sortingOrder, then later in hierarchy order;
//   inside a canvas later elements draw over earlier ones), picks the topmost element
//   whose rect holds the point and that catches the pointer (an enabled Graphic with
//   raycastTarget, or any PointerHandler), and sends the press to the nearest object from
//   there up that holds a PointerHandler. PointerMove drags what is pressed; PointerUp
//   releases it and clicks it when the pointer is still over it.
// - By object (tests, the timeline's click / hold / release / drag): Click, Press, Release
//   and Drag press at the centre of the object's on-screen rectangle with a pointer of
//   their own, exactly as a finger there would. When whatever is on top at that point is
//   not the object (an ad, a banner, a backdrop, a panel above), nothing is pressed and
//   the result says what covers it.
// - Regardless of the screen: the Direct calls act on the named object (or the nearest
//   ancestor with a handler) without a position, whatever lies over it. Only for tests
//   that mean to reach under the screen.
//
// Presses are weak: a pressed object that is destroyed is simply forgotten. Per-frame
// drag movement is reset by EndFrame (the input system calls it at the end of each frame).
// Main thread only; the state is process-wide and reads through handles, so it survives
// scene loads harmlessly.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/math/Vector2.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

namespace platform {

class World;
class PointerInterceptor;

// What became of a press by object.
struct PressResult {
    enum class Status {
        Pressed,
        NotActive,    // the object is not active in hierarchy
        NoHandler,    // nothing on or above it takes pointer events
        NoPlace,      // it has no rectangle on the screen
        OffScreen,    // its centre lies outside the screen
        Covered,      // something else is on top at its centre
        NotHeld,      // Release / Drag of an object not held
        TooManyHeld,  // every pointer for presses by object is taken
    };
    Status status = Status::Pressed;
    std::string coveredBy;  // Covered: "\"path\"" of what is on top, or "a full-screen ad"

    explicit operator bool() const { return status == Status::Pressed; }
    // "\"Canvas/NextBtn\" is covered by \"AdOverlay/Banner\"", for a report.
    std::string Describe(std::string_view path) const;
};

// Hears every pointer event UIEvents is handed, for a session recording (installed by the
// input layer's recorder, which sits above this one).
class PointerListener {
public:
    enum class Kind { Down, Move, Up, Click, Hold, Release, Drag };
    virtual ~PointerListener() = default;
    // A press at a screen point, whoever makes it (a press by object is one at its centre).
    virtual void AtPoint(Kind kind, Vector2 point, int pointer) = 0;
    // A press regardless of the screen, by the object's path; `delta` for a drag.
    virtual void Direct(Kind kind, const std::string& path, Vector2 delta) = 0;
};

class UIEvents {
public:
    // Screen pointers 0..kMaxPointers-1 (0 the mouse, 1..9 fingers); presses by object use
    // pointers of their own above these.
    static constexpr int kMaxPointers = 10;
    static constexpr int kObjectPointers = 6;
    // The last of those, never taken by a press by object: for a script's press at a point.
    static constexpr int kScriptPointer = kMaxPointers + kObjectPointers - 1;

    // The press interceptor drawn over the UI (the ad overlay), or none. Kept across
    // worlds; whoever installs it removes it before it goes.
    static void Interceptor(PointerInterceptor* interceptor);
    static PointerInterceptor* Interceptor();
    // The listener hearing pointer events, or none; whoever installs it removes it.
    static void Listener(PointerListener* listener);
    // True while the interceptor blocks all game input (a full-screen ad is up).
    static bool GameInputBlocked();

    // --- By screen point ---------------------------------------------------------------
    // The topmost UI element under the point that catches the pointer; null when none.
    // The interceptor is not asked.
    static SceneObject* HitTest(World& world, Vector2 screenPoint, Vector2 screenSize);
    // What a press at the point reaches, as PressResult would name it: empty when it
    // reaches `expected` (an object or the nearest ancestor handling pointers), else what
    // is on top there. On the current world.
    static std::string CoverAt(Vector2 screenPoint, const SceneObject* expected);
    // Pointer `id` goes down / moves / goes up at a screen point, on the current world with
    // the device's screen size.
    static void PointerDown(Vector2 screenPoint, int pointerId = 0);
    static void PointerMove(Vector2 screenPoint, int pointerId = 0);
    static void PointerUp(Vector2 screenPoint, int pointerId = 0);
    static bool IsPointerDown(int pointerId = 0);

    // --- By object, through the screen -------------------------------------------------
    // Where a press on the object lands: the centre of its on-screen rectangle.
    static bool ScreenArea(const SceneObject& object, UIArea& area);
    // Down and up at the object's centre.
    static PressResult Click(SceneObject& object);
    // Down at the object's centre, held until Release. Pressing an object held does nothing.
    static PressResult Press(SceneObject& object);
    // Up where the held press is now.
    static PressResult Release(SceneObject& object);
    // Moves a held press by `delta` screen pixels.
    static PressResult Drag(SceneObject& object, Vector2 delta);
    static bool IsHeld(const SceneObject& object);

    // --- By object, regardless of the screen --------------------------------------------
    static bool ClickDirect(SceneObject& object);
    static bool PressDirect(SceneObject& object);
    static bool ReleaseDirect(SceneObject& object);
    static bool DragDirect(SceneObject& object, Vector2 delta);

    // --- Per frame -----------------------------------------------------------------------
    // This frame's drag movement of every pointer pressed on `object` (screen pixels).
    static Vector2 FrameDragDelta(const SceneObject& object);
    // Clears the per-frame drag movement.
    static void EndFrame();
    // Forgets every press (tests, a new world). The interceptor stays.
    static void Reset();

    // The screen size pointer positions refer to (the device's screen).
    static Vector2 ScreenSize();
};

}  // namespace platform
