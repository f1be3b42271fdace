#include "platform/render/AssetJson.h"

#include <fstream>
#include <iterator>

namespace platform::assetjson {

bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open file";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error) {
    try {
        out = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers too large to hold alike.
        error = std::string("json: ") + e.what();
        return false;
    }
}

bool ReadColor(const nlohmann::json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        if (auto c = Color::FromHex(j.get<std::string>())) {
            out = *c;
            return true;
        }
        error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) break;
            c[i] = j[i].get<float>();
            if (i + 1 == j.size()) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
    }
    error = "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    return false;
}

bool ReadVector3(const nlohmann::json& j, Vector3& out, std::string& error) {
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
