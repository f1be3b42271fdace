#pragma once
// The axes and keys the game reads. Axes are -1..1 (Throttle and Brake 0..1 from keys or
// pedals; Throttle below 0 reverses). Names are the enumerators' names, for scene data and
// input timelines.

#include <optional>
#include <span>
#include <string_view>

#include "platform/core/ClassInfo.h"

namespace platform {

enum class InputAxis : int { Throttle, Steer, Brake, WalkX, WalkY, LookX };
inline constexpr int kInputAxisCount = 6;

enum class KeyCode : int {
    Escape,  // the device back key
    Space,
    Return,
    LeftShift,
    W,
    A,
    S,
    D,
    E,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
};
inline constexpr int kKeyCodeCount = 13;

std::span<const EnumValue> EnumNames(InputAxis);
std::span<const EnumValue> EnumNames(KeyCode);
std::optional<InputAxis> InputAxisFromName(std::string_view name);
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view NameOf(InputAxis axis);
std::string_view NameOf(KeyCode key);

}  // namespace platform
