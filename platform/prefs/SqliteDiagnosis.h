#pragma once
// Words for what went wrong with the preference database, for the store's one-line messages.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// What of the database's folder, the file or its -wal and -shm files cannot be written, as
// the VFS (null: the default one) sees it, with the system's reason: "the data folder is
// read-only (Permission denied)". Empty when each of them can be written.
std::string UnwritablePart(const char* vfs, const std::filesystem::path& database);

// quick_check's verdict on one line: its first problem and how many more there are.
std::string QuickCheckSummary(std::string_view verdict);

}  // namespace platform
