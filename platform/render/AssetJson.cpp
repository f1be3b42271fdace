/*
 * Loads JSON asset files in steps, from size-limited text to parsed document to colors and
 * vectors, each step returning false with the reason in error.
 */
#include "platform/render/AssetJson.h"

#include "platform/assets/AssetDatabase.h"
#include "platform/json/BoundedJson.h"
#include "platform/json/JsonColor.h"

namespace platform::assetjson {

bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error) {
    const FileRead read = ReadRegularFile(file, AssetDatabase::kMaxFileBytes, text);
    if (read == FileRead::kRead) return true;
    error = FileReadProblem(read, AssetDatabase::kMaxFileBytes);
    return false;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    JsonError parse;
    if (ParseDataFile(text, out, parse)) return true;
    error = "json: " + parse.Message();
    return false;
}

bool ReadColor(const nlohmann::json& j, Color& out, std::string& error) {
    return ReadJsonColor(j, out, error);
}

bool ReadVector3(const nlohmann::json& j, Vector3& out, std::string& error) {
    // Integers pass as well as decimals, so [1, 2.5, 0] is accepted; out is left alone on failure.
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }
    error = "expected [x, y, z]";
    return false;
}

std::filesystem::path PackageRootOf(const std::filesystem::path& file) {
    for (std::filesystem::path p = file.parent_path(); !p.empty() && p != p.root_path();
         p = p.parent_path())
        if (p.filename() == "assets") return p.parent_path();
    return {};
}

}  // namespace platform::assetjson
