#pragma once
// Where a recording of a session hears the input the frame loop takes: every change an
// input source makes to its state (axes, keys, pointer movement) and every pointer event
// UIEvents is handed (presses at screen points, whoever makes them; presses regardless of
// the screen by object path). Whatever feeds input (the window, a timeline, the campaign
// bot) is recorded without knowing about it. One recorder at a time; main thread only.

#include "platform/input/InputTimeline.h"

namespace platform {

class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    // One change, as the timeline entry that makes it again; `time` and the clock are the
    // recorder's to fill in.
    virtual void Record(const InputAction& action) = 0;

    // The recorder hearing input (null: none). Whoever installs one removes it before it goes.
    static void Install(InputRecorder* recorder);
    static InputRecorder* Installed();
};

}  // namespace platform
