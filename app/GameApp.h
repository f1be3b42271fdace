#pragma once
// The app's two commands: run the game (in a window, or headless) and validate the scene data.

#include <iosfwd>

#include "app/CommandLine.h"

namespace app {

// Runs the game until the frames or seconds are done or the game quits. Returns the exit
// code: 0, or non-zero when the start-up or a scene load failed.
int RunGame(const RunOptions& options);

// Checks every scene file and template of the package (or of `folder`) and lists every
// error on `out`. Returns 0 when there is none, 1 otherwise.
int ValidateScenes(const std::string& folder, std::ostream& out);

}  // namespace app
