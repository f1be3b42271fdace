#pragma once
// The one layout of scene data files: two-space indent, keys in the order written, a list or
// object on one line when that line fits 100 columns, comments kept on lines of their own
// before what they describe. With stripDefaults it also drops what restates a default:
// object keys (tag "Untagged", layer 0, active true, position and rotation [0, 0, 0], scale
// [1, 1, 1], a name equal to the id) and component fields equal to the class's own default
// value, except on template copies and in overrides, where a value set is never a default.

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The canonical text of a scene, include or template file, or nullopt with `error` set to
// "line L, column C: what" when the text is not JSON (with comments).
std::optional<std::string> FormatSceneText(std::string_view text, bool stripDefaults,
                                           std::string& error);

}  // namespace app
