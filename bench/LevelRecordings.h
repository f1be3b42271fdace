#pragma once
// The recorded bot runs the level benchmarks play (tests/data/levels/levelNN/finish.json,
// written by scripts/record-level), and the store each one starts from: consent given, no
// coins, the level unlocked and selected, as the recorder and the level tests seed it.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/PrefsConstants.h"
#include "nlohmann/json.hpp"

namespace bench {

inline std::filesystem::path LevelRecording(int level) {
    char name[40];
    std::snprintf(name, sizeof name, "tests/data/levels/level%02d/finish.json", level);
    return std::filesystem::path(TILLBROOK_SOURCE_DIR) / name;
}

// A fresh data folder whose store is the one the recording of `level` started from.
inline bool SeedLevelStore(const std::filesystem::path& folder, int level) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open((folder / "prefs.sqlite3").c_str(), &db) == SQLITE_OK;
    std::string sql = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);";
    auto put = [&](const char* key, int value) {
        sql += std::string("INSERT INTO prefs VALUES('") + key + "','int'," +
               std::to_string(value) + ");";
    };
    put(PrefsConstants::UserConsent, 1);
    put(PrefsConstants::Coins, 0);
    put(PrefsConstants::SelectedLevel, level - 1);
    put(PrefsConstants::UnlockedLevels, level);
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// An int the store in `folder` holds; -1 when it holds none.
inline int StoredInt(const std::filesystem::path& folder, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2((folder / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select value from prefs where key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// What the daily reward pays on a store that has never claimed it; the bot claims it.
constexpr int kFirstDayReward = 100;

// True when the store shows `level` won: the next level opened (the last stays open) and
// more paid than the daily reward alone.
inline bool LevelWon(const std::filesystem::path& folder, int level) {
    const int unlocked = StoredInt(folder, PrefsConstants::UnlockedLevels);
    const int expected = std::min(level + 1, PrefsConstants::TotalLevels);
    return unlocked == expected && StoredInt(folder, PrefsConstants::Coins) > kFirstDayReward;
}

// The game seconds a recording covers (its last check's time); 0 when unreadable.
inline double RecordedSeconds(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text, line;
    while (std::getline(in, line))
        if (line.rfind("//", 0) != 0) text += line + '\n';
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return 0;
    return doc.value("/session/end/t"_json_pointer, 0.0);
}

}  // namespace bench
