#pragma once
// Packaged text resources: small JSON or plain-text files the game reads by name
// (<package>/assets/resources/<name>.json, else <name>.txt).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole text of resource `name` from the package (default: PackageRoot()), the .json file
// first. Absent when the name is not [A-Za-z0-9_-]+, when neither file exists or can be read,
// or when the file is over 64 MiB. Reads the file on every call.
std::optional<std::string> LoadText(std::string_view name);
std::optional<std::string> LoadText(const std::filesystem::path& packageRoot,
                                    std::string_view name);

}  // namespace platform
