#pragma once
// Where input comes from: the current axis values, keys held, keys pressed this frame and
// the pointer's movement this frame. The base class holds that state and is the one
// interface every feeder writes to: tests and headless runs (ScriptedInput), input
// timelines, the window front end and the campaign bot.
//
// A frame: the input system calls Poll at the start (a device source reads its events
// there), then Update code reads; at the end EndFrame forgets this frame's key presses and
// pointer movement. A key pressed between two frames counts in the next one.

#include <array>

#include "platform/input/InputCodes.h"
#include "platform/math/Vector2.h"

namespace platform {

class World;

class InputSource {
public:
    virtual ~InputSource() = default;

    // Start of frame: a device source reads its events and writes the state.
    virtual void Poll(World&) {}
    // End of frame: key presses and pointer movement of this frame are forgotten.
    virtual void EndFrame();

    // --- Reading -----------------------------------------------------------------------
    float Axis(InputAxis axis) const { return axes_[Index(axis)]; }
    bool KeyHeld(KeyCode key) const { return held_[Index(key)]; }
    bool KeyDown(KeyCode key) const { return down_[Index(key)]; }
    Vector2 PointerDelta() const { return pointerDelta_; }

    // --- Writing -----------------------------------------------------------------------
    // Clamped to -1..1; stays until changed.
    void SetAxis(InputAxis axis, float value);
    // Down this frame and held until released.
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    // Down this frame only (a tap).
    void TapKey(KeyCode key);
    void AddPointerDelta(Vector2 delta);
    // Every axis to 0, every key up.
    void Clear();

private:
    template <class E>
    static int Index(E e) {
        return static_cast<int>(e);
    }

    std::array<float, kInputAxisCount> axes_{};
    std::array<bool, kKeyCodeCount> held_{};
    std::array<bool, kKeyCodeCount> down_{};
    Vector2 pointerDelta_;
};

// The source tests and headless runs set directly: nothing to poll.
class ScriptedInput : public InputSource {};

}  // namespace platform
