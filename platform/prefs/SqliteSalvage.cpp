#include "platform/prefs/SqliteSalvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

// A preference file is a few pages; anything far larger is not worth copying to read.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxRows = 100000;
// Virtual machine steps, counted in thousands by the progress handler.
constexpr int kMaxWorkThousands = 200000;

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// A copy of the database and its -wal to read from, so that SQLite's reading (which may
// replay the log and rebuild the -shm) leaves the originals as they were.
class Scratch {
public:
    explicit Scratch(const fs::path& database) : path_(WithSuffix(database, ".salvage")) {
        RemoveAll();
        std::error_code error;
        const std::uintmax_t size = fs::file_size(database, error);
        if (error || size > kMaxFileBytes) return;
        fs::copy_file(database, path_, error);
        const fs::path wal = WithSuffix(database, "-wal");
        const std::uintmax_t walSize = fs::file_size(wal, error);
        if (!error && walSize <= kMaxFileBytes)
            fs::copy_file(wal, WithSuffix(path_, "-wal"), error);
        ok_ = fs::exists(path_, error);
    }
    ~Scratch() { RemoveAll(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return ok_; }
    const fs::path& path() const { return path_; }

private:
    void RemoveAll() const {
        std::error_code ignored;
        fs::remove(path_, ignored);
        for (const char* suffix : kSideSuffixes) fs::remove(WithSuffix(path_, suffix), ignored);
    }

    fs::path path_;
    bool ok_ = false;
};

// Reading the copy: no function of the schema trusted, lengths and work bounded.
class Reader {
public:
    Reader(const fs::path& path, const char* vfs) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) return;
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Lets SQLite read a file shorter than its header says (cut off), and pass over schema
        // rows it cannot parse. Safe here: this connection only reads, and from a copy.
        sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(kMaxFileBytes));
        sqlite3_progress_handler(
            db_, 1000,
            [](void* work) { return int(++*static_cast<int*>(work) > kMaxWorkThousands); }, &work_);
    }
    ~Reader() {
        sqlite3_finalize(next_);
        sqlite3_close_v2(db_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // True when prefs is an ordinary table with the columns a row needs.
    bool Prepare() {
        sqlite3_stmt* find = nullptr;
        bool table = sqlite3_prepare_v2(db_,
                                        "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND "
                                        "name = 'prefs' COLLATE NOCASE AND "
                                        "sql NOT LIKE 'CREATE VIRTUAL%'",
                                        -1, &find, nullptr) == SQLITE_OK &&
                     sqlite3_step(find) == SQLITE_ROW;
        sqlite3_finalize(find);
        return table && sqlite3_prepare_v2(db_,
                                           "SELECT rowid, key, type, value FROM prefs "
                                           "WHERE rowid >= ?1 ORDER BY rowid LIMIT 1",
                                           -1, &next_, nullptr) == SQLITE_OK;
    }

    enum class Found { kRow, kEnd, kBroken, kGiveUp };

    // The first row from rowid `from` on, added to `rows` unless that is null. (From, not
    // after: the lookup for the first row after a damaged page must not land in that page.)
    Found Next(sqlite3_int64 from, std::vector<SalvagedRow>* rows, sqlite3_int64& rowid) {
        sqlite3_reset(next_);
        sqlite3_bind_int64(next_, 1, from);
        const int rc = sqlite3_step(next_);
        if (rc == SQLITE_DONE) return Found::kEnd;
        if (rc != SQLITE_ROW) {
            return (rc & 0xff) == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_NOMEM ? Found::kGiveUp
                                                                                  : Found::kBroken;
        }
        rowid = sqlite3_column_int64(next_, 0);
        // The table's own constraints: a text key and a text type.
        if (rows && sqlite3_column_type(next_, 1) == SQLITE_TEXT &&
            sqlite3_column_type(next_, 2) == SQLITE_TEXT) {
            SalvagedRow row;
            row.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(next_, 1)),
                           size_t(sqlite3_column_bytes(next_, 1)));
            row.type.assign(reinterpret_cast<const char*>(sqlite3_column_text(next_, 2)),
                            size_t(sqlite3_column_bytes(next_, 2)));
            row.value.reset(sqlite3_value_dup(sqlite3_column_value(next_, 3)));
            if (row.value) rows->push_back(std::move(row));
        }
        return Found::kRow;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* next_ = nullptr;
    int work_ = 0;
};

}  // namespace

void SqliteValueFree::operator()(sqlite3_value* value) const {
    sqlite3_value_free(value);
}

std::vector<SalvagedRow> SalvagePrefsRows(const fs::path& database, const char* vfs) {
    std::vector<SalvagedRow> rows;
    Scratch scratch(database);
    if (!scratch.ok()) return rows;
    Reader reader(scratch.path(), vfs);
    if (!reader.Prepare()) return rows;

    constexpr sqlite3_int64 kLast = std::numeric_limits<sqlite3_int64>::max();
    sqlite3_int64 from = std::numeric_limits<sqlite3_int64>::min();
    sqlite3_int64 rowid = 0;
    while (rows.size() < kMaxRows) {
        Reader::Found found = reader.Next(from, &rows, rowid);
        if (found == Reader::Found::kRow && rowid != kLast) {
            from = rowid + 1;
            continue;
        }
        if (found != Reader::Found::kBroken) break;

        // Past a damaged stretch: double the jump until a lookup reads again, then halve back
        // to the first start that does, so that the rows just after it are not skipped.
        const uint64_t room = uint64_t(kLast) - uint64_t(from);
        auto at = [&](uint64_t jump) { return sqlite3_int64(uint64_t(from) + jump); };
        uint64_t bad = 0;  // the largest jump known to fail
        uint64_t good = 1;
        for (;; good *= 2) {
            if (good > room) return rows;  // nothing readable after it
            found = reader.Next(at(good), nullptr, rowid);
            if (found == Reader::Found::kGiveUp) return rows;
            if (found != Reader::Found::kBroken) break;
            bad = good;
            if (good > room / 2) return rows;
        }
        while (good - bad > 1) {
            const uint64_t mid = bad + (good - bad) / 2;
            found = reader.Next(at(mid), nullptr, rowid);
            if (found == Reader::Found::kGiveUp) return rows;
            (found == Reader::Found::kBroken ? bad : good) = mid;
        }
        from = at(good);
    }
    return rows;
}

}  // namespace platform
