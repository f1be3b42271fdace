#pragma once
// The scene data commands besides validate: dump-scene, fmt and compile-scenes.

#include <ostream>
#include <string>

namespace app {

struct FormatOptions;

// Writes what scene `name` (or "templates/<name>") of the package in `folder` (empty: the
// packaged one) builds, as platform::DumpSceneData gives it. 0, or 1 with the load errors.
int DumpScene(const std::string& name, const std::string& folder, std::ostream& out);

// tillbrook fmt: rewrites the files (every .json below the package's scenes/ when none is
// given) in the canonical layout, or with `check` lists those that are not in it. 0 when
// every file is (or now is) canonical; 1 when --check found one, or a file could not be read
// or parsed.
int FormatSceneFiles(const FormatOptions& options, std::ostream& out);

// tillbrook compile-scenes FILE: the packaged scenes that pass the check, compiled into FILE
// (platform::CompiledScenes) for the game to load instead of their JSON. A scene that does
// not pass is left out with a warning per error (its loads report them). 0 with the file
// written; 1 with a one-line error on standard error.
int CompileScenes(const std::string& file);

}  // namespace app
