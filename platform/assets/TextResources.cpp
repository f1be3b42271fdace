/*
 * Looks up a text by bare name in the package's assets/resources folder, checking the name before
 * any file is touched and keeping nothing between calls.
 */
#include "platform/assets/TextResources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/assets/AssetDatabase.h"
#include "platform/core/Paths.h"

namespace platform {

namespace {
// Dots and slashes are refused, so a name can neither leave the folder nor bring its own
// extension: "a.json" fails.
bool IsResourceName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// An empty file gives an empty string, which is distinct from nullopt for one that cannot be read.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > AssetDatabase::kMaxFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}
}  // namespace

std::optional<std::string> LoadText(std::string_view name) {
    return LoadText(PackageRoot(), name);
}

std::optional<std::string> LoadText(const std::filesystem::path& packageRoot,
                                    std::string_view name) {
    if (!IsResourceName(name)) return std::nullopt;
    const std::filesystem::path folder = packageRoot / "assets" / "resources";
    // Tests presence, not content: an empty .json still wins, while an unreadable or oversized one
    // falls through to the .txt.
    if (auto text = ReadWhole(folder / (std::string(name) + ".json"))) return text;
    return ReadWhole(folder / (std::string(name) + ".txt"));
}

}  // namespace platform
