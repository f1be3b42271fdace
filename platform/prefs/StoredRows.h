#pragma once
// The preference file's rows as they lie on disk, read-only and in key order: what a session
// recording digests to know the store it started from, without going through the store.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct StoredRow {
    enum class Kind { Integer, Float, Null, Text };
    std::string key;
    std::string type;
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

// False when the folder holds no store or it cannot be read.
bool ReadStoredRows(const std::filesystem::path& dataDir, std::vector<StoredRow>& rows);

}  // namespace platform
