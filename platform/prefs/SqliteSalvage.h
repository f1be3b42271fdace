#pragma once
// Reading what can still be read from a preference database that cannot be used as it is.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_value;

namespace platform {

struct SqliteValueFree {
    void operator()(sqlite3_value* value) const;
};

// One row of the prefs table as it was stored: the key and type texts and the value as is.
struct SalvagedRow {
    std::string key;
    std::string type;
    std::unique_ptr<sqlite3_value, SqliteValueFree> value;
};

// Every row of the prefs table that can still be read from `database` (with its -wal, when
// there is one), in rowid order. Rows are read one by one, each found by its rowid, so a
// damaged page loses the rows on it and not the ones after. The files are not touched: the
// reading goes through a copy beside them, removed afterwards. Bounded in size and work for
// a hostile file. Opened through the named VFS (null: the default one).
std::vector<SalvagedRow> SalvagePrefsRows(const std::filesystem::path& database, const char* vfs);

}  // namespace platform
