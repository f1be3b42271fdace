#pragma once
// What game code and kits read: the installed InputSource plus the on-screen controls
// (hold buttons that drive an axis while pressed, see kits::HoldButton). With no source
// installed every axis reads 0 and no key is down. Main thread only.

#include <memory>

#include "platform/input/InputSource.h"

namespace platform {

class Input {
public:
    // The source axis plus what pressed on-screen controls add, clamped to -1..1; 0 while
    // axes are ignored or a full-screen ad is up (UIEvents::GameInputBlocked), headless or in
    // a window alike.
    static float GetAxis(InputAxis axis);
    // Pressed this frame; never while a full-screen ad is up.
    static bool GetKeyDown(KeyCode key);
    // Held now.
    static bool GetKey(KeyCode key);
    // The pointer's movement this frame, screen pixels.
    static Vector2 PointerDelta();

    // The installed source (null when none).
    static InputSource* Source();
    static void Source(std::shared_ptr<InputSource> source);

    // On-screen controls: add / take back a contribution to an axis while pressed.
    static void AddControlAxis(InputAxis axis, float value);
    static void RemoveControlAxis(InputAxis axis, float value);

    // While set every axis reads 0, so nothing driven by the axes moves (a game holding its
    // player still under a menu). Keys, the pointer and the on-screen controls' bookkeeping
    // go on as before. Off until set; Reset turns it off.
    static void IgnoreAxes(bool ignore);
    static bool AxesIgnored();

    // No source, no control contributions, axes read (a new world, the end of a test).
    static void Reset();
};

}  // namespace platform
