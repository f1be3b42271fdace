#pragma once
// A text picture of built objects: every object by path with its name, tag, layer, active
// flag and local transform, every component with every reflected field as it holds it
// (references as the target's path, assets by name). Two builds that give the same text made
// the same objects, so a rewrite of scene data can be checked against a dump of the old data.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SceneObject;

// The dump of these root trees, one line per object, component and field.
std::string DumpObjects(std::span<SceneObject* const> roots);

// Builds scene `name` of the package (or the template, for "templates/<name>") into a world
// of its own without waking anything, and dumps it. Empty, with the load errors appended,
// when the data does not load.
std::string DumpSceneData(const std::filesystem::path& packageRoot, std::string_view name,
                          std::vector<std::string>& errors);

}  // namespace platform
