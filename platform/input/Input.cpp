/*
 * Answers input queries by combining the installed source with contributions that on-screen
 * controls add per axis. The static methods share one InputState, so a change made through one is
 * seen by the next read. A control pairs AddControlAxis with a later RemoveControlAxis of the same
 * value.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>

#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

struct ControlAxis {
    float sum = 0;
    int count = 0;  // contributions held; the sum snaps back to 0 when none is left
};

struct InputState {
    std::shared_ptr<InputSource> source;
    std::array<ControlAxis, kInputAxisCount> controls{};
    bool axesIgnored = false;
};

InputState& State() {
    static InputState state;
    return state;
}

}  // namespace

float Input::GetAxis(InputAxis axis) {
    const InputState& s = State();
    // A full-screen ad has the screen: the game gets no control, from any source.
    if (s.axesIgnored || UIEvents::GameInputBlocked()) return 0.0f;
    const float fromSource = s.source ? s.source->Axis(axis) : 0.0f;
    // Clamping follows the sum, so a source at 0.75 and a button at 0.5 read 1, while 1 and -1
    // cancel to 0.
    return std::clamp(fromSource + s.controls[static_cast<int>(axis)].sum, -1.0f, 1.0f);
}

bool Input::GetKeyDown(KeyCode key) {
    const InputState& s = State();
    return s.source && !UIEvents::GameInputBlocked() && s.source->KeyDown(key);
}

bool Input::GetKey(KeyCode key) {
    const InputState& s = State();
    return s.source && s.source->KeyHeld(key);
}

Vector2 Input::PointerDelta() {
    const InputState& s = State();
    return s.source ? s.source->PointerDelta() : Vector2{};
}

InputSource* Input::Source() {
    return State().source.get();
}

void Input::Source(std::shared_ptr<InputSource> source) {
    State().source = std::move(source);
}

void Input::IgnoreAxes(bool ignore) {
    State().axesIgnored = ignore;
}

bool Input::AxesIgnored() {
    return State().axesIgnored;
}

void Input::Reset() {
    InputState& s = State();
    s.source.reset();
    s.controls.fill({});
    s.axesIgnored = false;
}

void Input::AddControlAxis(InputAxis axis, float value) {
    ControlAxis& c = State().controls[static_cast<int>(axis)];
    c.sum += value;
    ++c.count;
}

void Input::RemoveControlAxis(InputAxis axis, float value) {
    ControlAxis& c = State().controls[static_cast<int>(axis)];
    // A button let go after Reset has nothing left to take back; ignoring it keeps the count from
    // going negative.
    if (c.count == 0) return;
    // Writing 0 on the last removal drops the rounding residue that repeated adding and
    // subtracting can leave.
    c.sum = --c.count == 0 ? 0.0f : c.sum - value;
}

}  // namespace platform
