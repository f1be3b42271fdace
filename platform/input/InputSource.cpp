#include "platform/input/InputSource.h"

#include <algorithm>
#include <cmath>

namespace platform {

void InputSource::EndFrame() {
    down_.fill(false);
    pointerDelta_ = {};
}

void InputSource::SetAxis(InputAxis axis, float value) {
    axes_[Index(axis)] = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

void InputSource::PressKey(KeyCode key) {
    if (!held_[Index(key)]) down_[Index(key)] = true;
    held_[Index(key)] = true;
}

void InputSource::ReleaseKey(KeyCode key) {
    held_[Index(key)] = false;
}

void InputSource::TapKey(KeyCode key) {
    down_[Index(key)] = true;
}

void InputSource::Clear() {
    axes_.fill(0);
    held_.fill(false);
    down_.fill(false);
    pointerDelta_ = {};
}

}  // namespace platform
