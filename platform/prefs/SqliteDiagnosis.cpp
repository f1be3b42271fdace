/*
 * Turns two kinds of SQLite trouble into short phrases: a path that cannot be written, found by
 * probing through the VFS, and the many-line result of quick_check, cut to its first problem and a
 * count.
 */
#include "platform/prefs/SqliteDiagnosis.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

namespace platform {

std::string UnwritablePart(const char* vfsName, const std::filesystem::path& database) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(vfsName);
    if (!vfs) return {};
    // Asked of the VFS, so that the answer is the one its writes get (root, read-only mounts).
    int error = 0;
    // True only when the path exists and the VFS reports it unwritable; a missing side file or a
    // failed probe gives false.
    auto readOnly = [&](const std::filesystem::path& path) {
        int exists = 0;
        int writable = 1;
        if (vfs->xAccess(vfs, path.c_str(), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK ||
            !exists ||
            vfs->xAccess(vfs, path.c_str(), SQLITE_ACCESS_READWRITE, &writable) != SQLITE_OK ||
            writable) {
            return false;
        }
        // Fetched before another probe can replace it; 0 leaves the phrase without a reason in
        // brackets.
        error = vfs->xGetLastError ? vfs->xGetLastError(vfs, 0, nullptr) : 0;
        return true;
    };
    std::string part;
    if (readOnly(database.parent_path())) {
        part = "the data folder is read-only";
    } else if (readOnly(database)) {
        part = "the file is read-only";
    } else {
        for (const char* suffix : {"-wal", "-shm"}) {
            if (part.empty() && readOnly(database.string() + suffix))
                part = fmt::format("its {} file is read-only", suffix);
        }
    }
    if (part.empty() || error == 0) return part;
    return fmt::format("{} ({})", part, std::system_category().message(error));
}

std::string QuickCheckSummary(std::string_view verdict) {
    constexpr std::string_view kHeading = "*** in database main ***\n";
    if (verdict.starts_with(kHeading)) verdict.remove_prefix(kHeading.size());
    while (verdict.ends_with('\n')) verdict.remove_suffix(1);
    const size_t end = verdict.find('\n');
    if (end == std::string_view::npos) return std::string(verdict);
    // With trailing newlines gone, each newline left precedes one further problem: "a\nb\nc" has
    // two, giving "a (and 2 more)".
    const auto more = std::count(verdict.begin() + long(end), verdict.end(), '\n');
    return fmt::format("{} (and {} more)", verdict.substr(0, end), more);
}

}  // namespace platform
