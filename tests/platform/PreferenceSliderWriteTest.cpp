// Settings that a slider writes every frame: read back at once, written to the file at most
// once per interval and without a sync, and taken along, synced, by the next progress write.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>

#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/platform/FaultVfs.h"
#include "tests/platform/PrefsTestKit.h"

namespace {

using platform::SqlitePreferenceStore;
using prefstest::TempFolder;
using vfstest::FaultVfs;

constexpr double kFrame = 1.0 / 60;

// The float value of a key as another program sees it in the file; NaN when absent.
class FileView {
public:
    explicit FileView(const std::filesystem::path& database) {
        sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &select_, nullptr);
    }
    ~FileView() {
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }
    float Float(const char* key) {
        sqlite3_reset(select_);
        sqlite3_bind_text(select_, 1, key, -1, SQLITE_STATIC);
        return sqlite3_step(select_) == SQLITE_ROW ? float(sqlite3_column_double(select_, 0)) : NAN;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

TEST(SqlitePreferenceStoreSliders, ADragIsWrittenOncePerIntervalWithoutASync) {
    TempFolder folder;
    FaultVfs vfs;  // no faults: it counts the syncs
    double now = 0;
    auto store = std::make_unique<SqlitePreferenceStore>(
        folder.path(),
        SqlitePreferenceStore::Options{
            .vfs = FaultVfs::kName, .floatWriteInterval = 1.0, .clock = [&] { return now; }});
    store->SetInt("Coins", 5);
    FileView file(store->DatabasePath());
    const int64_t syncs = vfs.Syncs();

    // Three seconds of dragging, a new value every frame.
    int changes = 0;
    float onFile = file.Float("Music");
    float value = 0;
    for (int frame = 0; frame <= 180; ++frame) {
        now = frame * kFrame;
        value = float(frame) / 180;
        store->SetFloat("Music", value);
        ASSERT_EQ(store->GetFloat("Music", -1), value);
        const float seen = file.Float("Music");
        if (seen != onFile && !(std::isnan(seen) && std::isnan(onFile))) ++changes;
        onFile = seen;
    }
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 4) << "at most once a second";
    EXPECT_EQ(vfs.Syncs(), syncs) << "slider values cost no sync";

    // The next progress write takes the last value along, synced.
    store->SetInt("Coins", 6);
    EXPECT_EQ(file.Float("Music"), value);
    EXPECT_GT(vfs.Syncs(), syncs);

    // After a quiet interval one change goes out at once; one still waiting goes at closing.
    now += 5;
    store->SetFloat("Sound", 0.3f);
    EXPECT_EQ(file.Float("Sound"), 0.3f);
    store->SetFloat("Sound", 0.7f);
    EXPECT_EQ(file.Float("Sound"), 0.3f);
    store.reset();
    EXPECT_EQ(file.Float("Sound"), 0.7f);
}

}  // namespace
