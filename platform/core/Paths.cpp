/*
 * Works out the package and data folders afresh on each call. An override wins when it is not
 * empty, so setting an empty path brings the search back. Otherwise candidates are tried in a
 * fixed order, and the last one is returned without a look at its contents.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {
std::filesystem::path& PackageOverride() {
    static std::filesystem::path p;
    return p;
}
std::filesystem::path& DataOverride() {
    static std::filesystem::path p;
    return p;
}
// With an error_code, a folder that is missing or cannot be examined counts as false instead of
// throwing.
bool HoldsPackage(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p / "scenes", ec) &&
           std::filesystem::is_directory(p / "assets", ec);
}
}  // namespace

std::filesystem::path PackageRoot() {
    if (!PackageOverride().empty()) return PackageOverride();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Goes up from the binary's folder to its parent: /opt/x/bin/game leads to a folder under
        // /opt/x/share.
        const auto installed = exe.parent_path().parent_path() / "share" / "tillbrook";
        if (HoldsPackage(installed)) return installed;
    }
#ifdef TILLBROOK_SOURCE_DIR
    if (HoldsPackage(TILLBROOK_SOURCE_DIR)) return TILLBROOK_SOURCE_DIR;
#endif
    return std::filesystem::current_path(ec);
}

void SetPackageRoot(std::filesystem::path root) {
    PackageOverride() = std::move(root);
}

std::filesystem::path DataFolder() {
    if (!DataOverride().empty()) return DataOverride();
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tillbrook";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tillbrook";
    return std::filesystem::path(".tillbrook");
}

void SetDataFolder(std::filesystem::path folder) {
    DataOverride() = std::move(folder);
}

}  // namespace platform
