/*
 * Keeps axis, key and pointer state for readers and reports changes to the installed recorder.
 * SetAxis and the key writers return early when nothing changes, so repeated calls add no entries.
 * Axes and held keys persist across frames, while EndFrame wipes presses and pointer movement.
 */
#include "platform/input/InputSource.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputRecorder.h"

namespace platform {

namespace {

// fill runs only when a recorder is installed, so no action is built without one.
void Record(InputAction::Kind kind, auto&& fill) {
    InputRecorder* recorder = InputRecorder::Installed();
    if (!recorder) return;
    InputAction action;
    action.kind = kind;
    fill(action);
    recorder->Record(action);
}

}  // namespace

void InputSource::EndFrame() {
    down_.fill(false);
    pointerDelta_ = {};
}

void InputSource::SetAxis(InputAxis axis, float value) {
    // std::clamp lets NaN through, and NaN is unequal to itself, so it would count as a change on
    // each call.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    // Sources set every axis each time they combine: only a change is input.
    if (axes_[Index(axis)] == clamped) return;
    axes_[Index(axis)] = clamped;
    Record(InputAction::Kind::Axis, [&](InputAction& a) {
        a.axis = axis;
        a.value = clamped;
    });
}

void InputSource::PressKey(KeyCode key) {
    // A repeated press of a held key must not raise down_ again in a later frame.
    if (held_[Index(key)]) return;
    down_[Index(key)] = true;
    held_[Index(key)] = true;
    Record(InputAction::Kind::Key, [&](InputAction& a) {
        a.key = key;
        a.value = 1;
    });
}

void InputSource::ReleaseKey(KeyCode key) {
    if (!held_[Index(key)]) return;
    held_[Index(key)] = false;
    Record(InputAction::Kind::Key, [&](InputAction& a) {
        a.key = key;
        a.value = -1;
    });
}

void InputSource::TapKey(KeyCode key) {
    if (down_[Index(key)]) return;
    // A tap leaves held_ alone, so no release has to follow.
    down_[Index(key)] = true;
    Record(InputAction::Kind::Key, [&](InputAction& a) { a.key = key; });
}

void InputSource::AddPointerDelta(Vector2 delta) {
    pointerDelta_ = pointerDelta_ + delta;
    Record(InputAction::Kind::PointerDelta, [&](InputAction& a) { a.point = delta; });
}

void InputSource::Clear() {
    // Going through SetAxis and ReleaseKey lets the recorder hear the return to rest.
    for (int a = 0; a < kInputAxisCount; ++a) SetAxis(static_cast<InputAxis>(a), 0);
    for (int k = 0; k < kKeyCodeCount; ++k) ReleaseKey(static_cast<KeyCode>(k));
    down_.fill(false);
    pointerDelta_ = {};
}

}  // namespace platform
