#pragma once
// `tillbrook bake-navigation FILE`: the navigation tiles the gameplay scene builds for every
// level, baked into FILE for the executable to read instead of rasterizing them (the build
// runs it whenever the scenes, the assets or the executable change). Each level's scene is
// loaded headless over a fresh store with the level selected and stepped until its mesh has
// caught up with the ground it switches on in its first seconds.

#include <string>

namespace app {

// 0 with the file written; 1 with a one-line error on standard error.
int BakeNavigation(const std::string& file);

}  // namespace app
