/*
 * Reads the prefs table into StoredRow values over read-only SQLite connections, either once
 * through ReadStoredRows or repeatedly through StoredRowsReader. Both run the same select through
 * StepRows, so rows come out alike. The reader keeps its connection between calls and compares
 * first the file's inode, then SQLite's data version, to choose between reopening, reading again
 * and returning the rows it holds.
 */
#include "platform/prefs/StoredRows.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr const char* kPrefsFile = "prefs.sqlite3";

// The blob pointer is null for NULL and for zero-length values, so both give an empty string. The
// explicit byte count keeps embedded zero bytes.
std::string Text(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return bytes ? std::string(bytes, sqlite3_column_bytes(statement, column)) : std::string();
}

constexpr const char* kSelectRows = "select key, type, value from prefs order by key";

void StepRows(sqlite3_stmt* statement, std::vector<StoredRow>& rows) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
        StoredRow row;
        row.key = Text(statement, 0);
        row.type = Text(statement, 1);
        switch (sqlite3_column_type(statement, 2)) {
            case SQLITE_INTEGER:
                row.kind = StoredRow::Kind::Integer;
                row.integer = sqlite3_column_int64(statement, 2);
                break;
            case SQLITE_FLOAT:
                row.kind = StoredRow::Kind::Float;
                row.real = sqlite3_column_double(statement, 2);
                break;
            case SQLITE_NULL:
                row.kind = StoredRow::Kind::Null;
                break;
            // Blobs land here as well as text, as their raw bytes.
            default:
                row.kind = StoredRow::Kind::Text;
                row.text = Text(statement, 2);
                break;
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
}

// 0 stands for a file that cannot be examined, which Open takes as no store.
uint64_t InodeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

}  // namespace

bool ReadStoredRows(const std::filesystem::path& dataDir, std::vector<StoredRow>& rows) {
    rows.clear();
    std::error_code ec;
    if (!std::filesystem::exists(dataDir / kPrefsFile, ec)) return false;
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2((dataDir / kPrefsFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, kSelectRows, -1, &statement, nullptr) == SQLITE_OK) {
            read = true;
            StepRows(statement, rows);
        }
        sqlite3_finalize(statement);
    }
    // SQLite can hand back a connection even when opening fails, so both paths close it.
    sqlite3_close(db);
    return read;
}

StoredRowsReader::StoredRowsReader(std::filesystem::path dataDir)
    : file_(std::move(dataDir) / kPrefsFile) {}

StoredRowsReader::~StoredRowsReader() {
    Close();
}

// Statements go first, since sqlite3_close refuses a connection that still has some. The data
// version goes back to -1 because its values compare only within one connection.
void StoredRowsReader::Close() {
    sqlite3_finalize(select_);
    sqlite3_finalize(dataVersionQuery_);
    sqlite3_close(db_);
    select_ = dataVersionQuery_ = nullptr;
    db_ = nullptr;
    dataVersion_ = -1;
}

bool StoredRowsReader::Open() {
    // Taken before opening: if the file is replaced in between, the inode kept is the old one and
    // the next Rows() reopens.
    inode_ = InodeOf(file_);
    if (inode_ == 0) return false;
    return sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, kSelectRows, -1, &select_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "pragma data_version", -1, &dataVersionQuery_, nullptr) ==
               SQLITE_OK;
}

const std::vector<StoredRow>& StoredRowsReader::Rows() {
    // A store written again from scratch is another file: the old connection would still
    // read the old one.
    if (db_ && InodeOf(file_) != inode_) Close();
    if (!db_ && !Open()) {
        Close();
        rows_.clear();
        ++rowsVersion_;
        return rows_;
    }
    // The version is read before the rows, so a commit landing between the two causes one more
    // read next time instead of going unnoticed.
    int64_t version = -1;
    if (sqlite3_step(dataVersionQuery_) == SQLITE_ROW)
        version = sqlite3_column_int64(dataVersionQuery_, 0);
    sqlite3_reset(dataVersionQuery_);
    if (version < 0 || version != dataVersion_) {
        rows_.clear();
        StepRows(select_, rows_);
        dataVersion_ = version;
        ++rowsVersion_;
    }
    return rows_;
}

}  // namespace platform
