#pragma once
// Where the game's files are: the package (scenes/, assets/, read-only) and the data
// folder (preferences, analytics log, downloads; writable).

#include <filesystem>

namespace platform {

// The folder holding scenes/ and assets/: set by the app, else found beside the binary
// (../share/tillbrook) or in the source tree it was built from.
std::filesystem::path PackageRoot();
void SetPackageRoot(std::filesystem::path root);

// The writable data folder: set by the app, else $XDG_DATA_HOME/tillbrook (or
// ~/.local/share/tillbrook). Not created here.
std::filesystem::path DataFolder();
void SetDataFolder(std::filesystem::path folder);

}  // namespace platform
