#pragma once
// The preference file's rows as they lie on disk, read-only and in key order: what a session
// recording digests to know the store it started from, without going through the store.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

// Reads the same rows again and again, as a replay's once-a-second checks do: it keeps its
// read-only connection and statement, and reads the rows again only when another connection
// committed since (SQLite's data version) or the file was replaced.
class StoredRowsReader {
public:
    explicit StoredRowsReader(std::filesystem::path dataDir);
    ~StoredRowsReader();
    StoredRowsReader(const StoredRowsReader&) = delete;
    StoredRowsReader& operator=(const StoredRowsReader&) = delete;

    // The rows as they are now; empty when the folder holds no readable store.
    const std::vector<StoredRow>& Rows();
    // Moves on whenever Rows() read the rows again.
    uint64_t Version() const { return rowsVersion_; }

private:
    void Close();
    bool Open();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* dataVersionQuery_ = nullptr;
    uint64_t inode_ = 0;
    int64_t dataVersion_ = -1;
    std::vector<StoredRow> rows_;
    uint64_t rowsVersion_ = 0;
};

}  // namespace platform
