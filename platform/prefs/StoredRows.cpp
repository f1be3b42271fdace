#include "platform/prefs/StoredRows.h"

#include <sqlite3.h>

namespace platform {

namespace {

constexpr const char* kPrefsFile = "prefs.sqlite3";

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return bytes ? std::string(bytes, sqlite3_column_bytes(statement, column)) : std::string();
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
        if (sqlite3_prepare_v2(db, "select key, type, value from prefs order by key", -1,
                               &statement, nullptr) == SQLITE_OK) {
            read = true;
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
                    default:
                        row.kind = StoredRow::Kind::Text;
                        row.text = Text(statement, 2);
                        break;
                }
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return read;
}

}  // namespace platform
