#pragma once
// The tags and layers a package's scene data may name, listed as data in
// scenes/project/tags_and_layers.json:
//
//     { "tags": ["Player", "Batch"], "layers": {"Default": 0, "HayPack": 16} }
//
// "Untagged" and "MainCamera" (which the engine itself looks for) and layer 0 are always
// known. A package without the file names no list, and its tags and layers go unchecked.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TagsAndLayers {
public:
    static constexpr const char* kFile = "scenes/project/tags_and_layers.json";

    // Reads the package's list; each problem of the file is one line in `errors`
    // ("<file>: -: <key>: <what>"), and what could be read is kept.
    static TagsAndLayers Read(const std::filesystem::path& packageRoot,
                              std::vector<std::string>& errors);

    // Whether the package lists its tags and layers (otherwise everything passes).
    bool Listed() const { return listed_; }
    bool KnowsTag(std::string_view tag) const;
    bool KnowsLayer(int layer) const;
    // For error lines: "Untagged, MainCamera, Player, ..." and "0 (Default), 16 (HayPack)".
    std::string TagList() const;
    std::string LayerList() const;

private:
    bool listed_ = false;
    std::vector<std::string> tags_{"Untagged", "MainCamera"};
    std::map<int, std::string> layers_{{0, "Default"}};
};

}  // namespace platform
