// Power cuts at any instant of a run of progress writes. The store writes through a VFS that
// records what reached each file since its last sync; at a chosen write the power goes, the
// files go back to what was synced, and the store must open them again with every write
// whose call had returned still there.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/SqlitePreferenceStore.h"
#include "tests/platform/FaultVfs.h"
#include "tests/platform/PrefsTestKit.h"

namespace {

using platform::SqlitePreferenceStore;
using prefstest::TempFolder;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using vfstest::FaultVfs;

using Value = std::variant<int, float, std::string>;

// One call of the run. A value of nullopt deletes the key; no key is a checkpoint made by
// another connection, as a program reading the file may make one.
struct Step {
    std::string key;
    std::optional<Value> value;
};

// Coins earned and spent, unlocks, watched-ad counts, consent, the ad configuration (long
// enough to need overflow pages), the sliders in between, a checkpoint now and then.
std::vector<Step> MakeRun(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Step> steps = {{"UserConsent", 1}};
    int coins = 0;
    for (int i = 0; i < 120; ++i) {
        switch (pick(8)) {
            case 0:
                steps.push_back({"PlayerUnlocked" + std::to_string(pick(19)), 1});
                break;
            case 1: {
                const std::string videos = "CharacterWatchedVideos" + std::to_string(pick(4));
                steps.push_back({videos, pick(3) + 1});
                if (pick(2)) steps.push_back({videos, std::nullopt});
                break;
            }
            case 2:
                steps.push_back({"adsData", std::string(size_t(pick(6000)), char('a' + pick(26)))});
                break;
            case 3:
                steps.push_back({pick(2) ? "Music" : "Sound", float(pick(100)) / 100});
                break;
            case 4:
                steps.push_back({"UnlockedLevels", pick(12) + 1});
                break;
            default:
                coins += pick(2) ? 250 : -100;
                steps.push_back({"Coins", coins});
        }
        if (i % 30 == 29) steps.push_back({});
    }
    return steps;
}

void Apply(SqlitePreferenceStore& store, const Step& step) {
    if (!step.value) return store.DeleteKey(step.key);
    if (auto* i = std::get_if<int>(&*step.value)) return store.SetInt(step.key, *i);
    if (auto* f = std::get_if<float>(&*step.value)) return store.SetFloat(step.key, *f);
    store.SetString(step.key, std::get<std::string>(*step.value));
}

void Checkpoint(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, FaultVfs::kName);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::string IntegrityCheck(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &verdict, nullptr);
    }
    sqlite3_close(db);
    return verdict;
}

bool IsFloat(const std::optional<Value>& value) {
    return value && std::holds_alternative<float>(*value);
}

bool Holds(const SqlitePreferenceStore& store, const std::string& key,
           const std::optional<Value>& value) {
    if (!value) return !store.HasKey(key);
    if (auto* i = std::get_if<int>(&*value)) return store.GetInt(key, ~*i) == *i;
    if (auto* f = std::get_if<float>(&*value)) return store.GetFloat(key, -1) == *f;
    const auto& text = std::get<std::string>(*value);
    return store.GetString(key, text + "?") == text;
}

// What the file may hold for each key: every progress write that returned before the cut is
// there; for the call the cut interrupted, its old value or its new one. A slider value may
// wait in memory, but a progress write takes every earlier one with it: a float key holds
// the value it had at the last progress write that returned, or one written after it.
class Expectations {
public:
    void Returned(const Step& step) {
        if (IsFloat(step.value)) {
            Allowed(step.key).push_back(step.value);
            return;
        }
        Allowed(step.key) = {step.value};
        for (auto& [key, values] : allowed_) {
            if (IsFloat(values.back())) values = {values.back()};
        }
    }
    void Interrupted(const Step& step) { Allowed(step.key).push_back(step.value); }
    // Every key of a finished run holds its last value.
    void Finished() {
        for (auto& [key, values] : allowed_) values = {values.back()};
    }

    void Check(const SqlitePreferenceStore& store) const {
        for (const auto& [key, values] : allowed_) {
            bool found = false;
            for (const auto& value : values) found = found || Holds(store, key, value);
            EXPECT_TRUE(found) << key << " lost its value (" << values.size() << " allowed)";
        }
    }

private:
    using Values = std::vector<std::optional<Value>>;
    // A key starts absent.
    Values& Allowed(const std::string& key) {
        return allowed_.try_emplace(key, Values{std::nullopt}).first->second;
    }
    std::map<std::string, Values> allowed_;
};

// Runs the steps with the power cut at write `cutAt` (0: never) and returns the writes made.
int64_t RunWithPowerCut(const std::vector<Step>& steps, int64_t cutAt) {
    TempFolder folder;
    Expectations expect;
    int64_t writes = 0;
    {
        FaultVfs vfs;
        if (cutAt > 0) vfs.CutPowerAtWrite(cutAt);
        CaptureStderr();  // the store's lines about the failing device
        {
            // A quarter of a second per step, so that slider values wait and go out in turns.
            double now = 0;
            SqlitePreferenceStore store(folder.path(),
                                        {.vfs = FaultVfs::kName, .clock = [&] { return now; }});
            for (const Step& step : steps) {
                if (vfs.PowerIsCut()) break;
                now += 0.25;
                if (step.key.empty()) {
                    Checkpoint(store.DatabasePath());
                    continue;
                }
                Apply(store, step);
                if (vfs.PowerIsCut()) {
                    expect.Interrupted(step);
                    break;
                }
                expect.Returned(step);
            }
        }
        if (!vfs.PowerIsCut()) expect.Finished();  // closing the store went through too
        GetCapturedStderr();
        writes = vfs.Writes();
        vfs.RestoreToLastSync();
    }

    // A cut before the first sync leaves no file; the store makes a new one.
    CaptureStderr();
    SqlitePreferenceStore reopened(folder.path());
    EXPECT_EQ(GetCapturedStderr(), "") << "the file opens as it is";
    EXPECT_TRUE(reopened.IsOpen());
    EXPECT_EQ(IntegrityCheck(folder.Database()), "ok");
    expect.Check(reopened);
    return writes;
}

TEST(SqlitePreferenceStorePowerCut, EveryReturnedWriteSurvivesACutAtAnyWrite) {
    constexpr int kCuts = 300;
    const std::vector<Step> steps = MakeRun(20240611);
    const int64_t writes = RunWithPowerCut(steps, 0);
    ASSERT_GT(writes, 100);
    std::mt19937 random(7);
    for (int i = 0; i < kCuts && !HasFailure(); ++i) {
        const int64_t cutAt = 1 + int64_t(random() % uint64_t(writes));
        SCOPED_TRACE("power cut at write " + std::to_string(cutAt) + " of " +
                     std::to_string(writes));
        RunWithPowerCut(steps, cutAt);
    }
}

}  // namespace
