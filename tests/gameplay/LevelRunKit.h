#pragma once
// For tests that play a level through the built app: a preference file written as the game
// writes it before the run, and its whole-number values read back after.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace levelrun {

// A fresh prefs.sqlite3 in folder holding the given whole-number keys.
inline void SeedIntPreferences(const std::filesystem::path& folder,
                               const std::vector<std::pair<std::string, int>>& ints) {
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);";
    for (const auto& [key, value] : ints)
        sql += "INSERT INTO prefs VALUES('" + key + "', 'int', " + std::to_string(value) + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Every whole-number key the run left in folder's prefs.sqlite3, as text.
inline std::map<std::string, std::string> StoredInts(const std::filesystem::path& folder) {
    std::map<std::string, std::string> ints;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_exec(
            db, "select key, value from prefs where type = 'int'",
            [](void* out, int, char** cols, char**) {
                (*static_cast<std::map<std::string, std::string>*>(out))[cols[0]] = cols[1];
                return 0;
            },
            &ints, nullptr);
    }
    sqlite3_close(db);
    return ints;
}

}  // namespace levelrun
