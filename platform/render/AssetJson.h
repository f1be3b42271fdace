#pragma once
// Small readers shared by the render asset files (materials, meshes): colours, vectors, the
// file's text and the package it lies in. Each reader returns false with a reason in `error`.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace platform::assetjson {

// The whole file, a regular one within the asset size limit; false when it cannot be read.
bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error);
// JSON with comments allowed, nested at most kMaxJsonDepth levels; false with
// "json: line L, column C: ..." when it is not.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);
// "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a], channels in 0..1 (ReadJsonColor).
bool ReadColor(const nlohmann::json& j, Color& out, std::string& error);
// [x, y, z] of numbers.
bool ReadVector3(const nlohmann::json& j, Vector3& out, std::string& error);
// The package holding `file`: the parent of the nearest enclosing "assets" folder, or empty.
std::filesystem::path PackageRootOf(const std::filesystem::path& file);

}  // namespace platform::assetjson
