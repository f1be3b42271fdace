#pragma once
// The one reader of colours in data files, scenes and assets alike: "#RRGGBB", "#RRGGBBAA",
// [r, g, b] or [r, g, b, a] with every channel in 0..1. Anything else is refused with a
// reason that quotes at most a short value.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/Color.h"

namespace platform {

// False, with the reason in `error` ("colour channels are 0..1, got [5,0,0]"), when `j` is
// not a colour; `out` is then left as it was.
bool ReadJsonColor(const nlohmann::json& j, Color& out, std::string& error);
bool ReadJsonColor(const nlohmann::ordered_json& j, Color& out, std::string& error);

}  // namespace platform
