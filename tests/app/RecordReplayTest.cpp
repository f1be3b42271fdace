// A session recorded with --record replays exactly with --replay: every second's check of
// the world matches, and the run leaves the same analytics log and stored preferences. A
// replay on another starting store, or with one press moved, says where it parted.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> PreferenceRows(const fs::path& data) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(
            db, "select key || '|' || type || '|' || quote(value) from prefs order by key",
            [](void* out, int, char** cols, char**) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(cols[0]);
                return 0;
            },
            &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// The first launch of the repeat-run check: consent, the daily reward closed, the menu's
// settings and play.
constexpr const char* kFirstLaunch = R"({"actions": [
    {"realTime": 1.0, "click": "Canvas/PrivacyPanel/AgreeBtn"},
    {"realTime": 9.0, "click": "DailyReward/Panel/CloseBtn"},
    {"realTime": 10.0, "click": "Canvas/SettingsBtn"},
    {"realTime": 15.5, "click": "Panels/SettingPanel/BackBtn"},
    {"realTime": 16.5, "click": "Canvas/PlayBtn"}]})";

// Records a run into `data`, then replays it on a fresh copy of the starting folder.
struct RecordedRun {
    fs::path folder, recording, replayData;
    apptest::Result recorded, replayed;
};

RecordedRun RecordAndReplay(const char* name, std::vector<std::string> args) {
    RecordedRun run;
    run.folder = apptest::FreshFolder(name);
    fs::create_directories(run.folder / "data");
    fs::create_directories(run.folder / "replay");
    run.recording = run.folder / "session.json";
    run.replayData = run.folder / "replay";
    std::vector<std::string> record{"run",        "--headless",
                                    "--data-dir", (run.folder / "data").string(),
                                    "--record",   run.recording.string()};
    record.insert(record.end(), args.begin(), args.end());
    run.recorded = apptest::RunApp(record);
    run.replayed = apptest::RunApp({"run", "--headless", "--data-dir", run.replayData.string(),
                                    "--replay", run.recording.string()});
    return run;
}

void ExpectSameOutcome(const RecordedRun& run) {
    EXPECT_EQ(ReadAll(run.replayData / "analytics.jsonl"),
              ReadAll(run.folder / "data" / "analytics.jsonl"));
    EXPECT_EQ(PreferenceRows(run.replayData), PreferenceRows(run.folder / "data"));
    EXPECT_FALSE(PreferenceRows(run.replayData).empty());
}

nlohmann::json Session(const fs::path& recording) {
    return nlohmann::json::parse(ReadAll(recording));
}

}  // namespace

TEST(RecordReplay, AHeadlessSessionReplaysWithEveryCheckMatching) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const fs::path timelines = apptest::FreshFolder("tillbrook-record-timelines");
    fs::create_directories(timelines);
    std::ofstream(timelines / "first_launch.json") << kFirstLaunch;
    const Case cases[] = {
        {"tillbrook-record-launch",
         {"--seconds", "20", "--input", (timelines / "first_launch.json").string()}},
        {"tillbrook-record-level",
         {"--seconds", "40", "--scene", "Gameplay", "--input",
          std::string(TILLBROOK_TEST_DATA) + "/levels/level01/play.json"}},
        // The whole campaign as the bot plays it, replayed without the bot.
        {"tillbrook-record-bot", {"--bot", "campaign"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRun run = RecordAndReplay(c.name, c.args);
        ASSERT_EQ(run.recorded.exitCode, 0) << run.recorded.output;
        EXPECT_EQ(run.replayed.exitCode, 0) << run.replayed.output;
        EXPECT_EQ(run.replayed.output.find("mismatch"), std::string::npos) << run.replayed.output;
        // A check for every second of game time, and the input as screen points.
        const nlohmann::json doc = Session(run.recording);
        EXPECT_GE(doc["session"]["checks"].size(), 19u);
        EXPECT_FALSE(doc["actions"].empty());
        ExpectSameOutcome(run);
    }
}

TEST(RecordReplay, AWindowSessionWithPointsADragAndKeysReplaysHeadless) {
    const fs::path folder = apptest::FreshFolder("tillbrook-record-window-feed");
    fs::create_directories(folder);
    // What a window's pump hands the game: clicks at the consent and reward buttons and the
    // menu's settings, a drag across the settings panel, keys held and let go, and frame
    // times that vary as a real window's do.
    nlohmann::json frames = nlohmann::json::array();
    auto frame = [&](double dt, nlohmann::json events = nlohmann::json::array()) {
        frames.push_back({{"dt", dt}, {"events", std::move(events)}});
    };
    auto click = [](int x, int y) {
        return nlohmann::json::array({{{"button", "left"}, {"down", true}, {"at", {x, y}}},
                                      {{"button", "left"}, {"down", false}, {"at", {x, y}}}});
    };
    double played = 0;
    auto until = [&](double seconds) {
        for (int i = 0; played < seconds; ++i) {
            const double dt = 0.012 + 0.002 * (i % 5) + 0.0007 * (i % 3);
            frame(dt);
            played += dt;
        }
    };
    until(1.2);
    frame(0.016, click(493, 553));  // consent: AgreeBtn
    until(9.2);
    frame(0.017, click(1066, 160));  // the daily reward's close button
    until(10.2);
    frame(0.015, click(440, 460));  // the menu's settings
    until(15.8);
    frame(0.016, nlohmann::json::array({{{"button", "left"}, {"down", true}, {"at", {500, 300}}}}));
    for (int i = 1; i <= 10; ++i)
        frame(0.016, nlohmann::json::array({{{"motion", {500 + 12 * i, 300}}, {"rel", {12, 0}}}}));
    frame(0.016,
          nlohmann::json::array({{{"button", "left"}, {"down", false}, {"at", {620, 300}}}}));
    frame(0.018, nlohmann::json::array({{{"key", "W"}, {"down", true}}}));
    until(17.0);
    frame(0.013, nlohmann::json::array(
                     {{{"key", "W"}, {"down", false}}, {{"key", "Escape"}, {"down", true}}}));
    frame(0.014, nlohmann::json::array({{{"key", "Escape"}, {"down", false}}}));
    until(20.0);
    std::ofstream(folder / "feed.json") << nlohmann::json{{"frames", frames}}.dump();

    const RecordedRun run = RecordAndReplay("tillbrook-record-window",
                                            {"--window-feed", (folder / "feed.json").string()});
    ASSERT_EQ(run.recorded.exitCode, 0) << run.recorded.output;
    EXPECT_EQ(run.replayed.exitCode, 0) << run.replayed.output;
    const nlohmann::json doc = Session(run.recording);
    EXPECT_TRUE(doc["session"]["window"].get<bool>());
    // The varying frame times were kept, and the points, the drag and the keys were heard.
    EXPECT_GT(doc["session"]["frameTimes"].size(), 3u);
    const std::string actions = doc["actions"].dump();
    for (const char* heard : {"pointerDown", "pointerMove", "pointerUp", "\"W\"", "\"Escape\""})
        EXPECT_NE(actions.find(heard), std::string::npos) << heard;
    ExpectSameOutcome(run);
    // The presses reached the game: consent was stored.
    const std::vector<std::string> rows = PreferenceRows(run.replayData);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "UserConsent|int|1"), rows.end());
}

TEST(RecordReplay, AReplayThatPartsFromItsRecordingSaysWhereAndExits4) {
    const fs::path timelines = apptest::FreshFolder("tillbrook-record-part-timelines");
    fs::create_directories(timelines);
    std::ofstream(timelines / "first_launch.json") << kFirstLaunch;
    const RecordedRun run =
        RecordAndReplay("tillbrook-record-part",
                        {"--seconds", "20", "--input", (timelines / "first_launch.json").string()});
    ASSERT_EQ(run.recorded.exitCode, 0) << run.recorded.output;
    ASSERT_EQ(run.replayed.exitCode, 0) << run.replayed.output;

    // Another starting store: refused before the first frame, the store left as it was.
    const fs::path other = run.folder / "other";
    fs::copy(run.folder / "data", other, fs::copy_options::recursive);
    const std::vector<std::string> before = PreferenceRows(other);
    const apptest::Result onOther = apptest::RunApp(
        {"run", "--headless", "--data-dir", other.string(), "--replay", run.recording.string()});
    EXPECT_EQ(onOther.exitCode, 4) << onOther.output;
    EXPECT_NE(onOther.output.find("is not the one the recording started from"), std::string::npos)
        << onOther.output;
    EXPECT_EQ(PreferenceRows(other), before);

    // The press on PLAY moved off the button: the first check after it differs.
    nlohmann::json doc = Session(run.recording);
    const uint64_t lastFrame = doc["actions"].back()["frame"].get<uint64_t>();
    for (auto& entry : doc["actions"])
        if (entry["frame"] == lastFrame)
            for (const char* k : {"pointerDown", "pointerUp"})
                if (entry.contains(k)) entry[k] = {5, 5};
    std::ofstream(run.folder / "tampered.json") << doc.dump();
    fs::create_directories(run.folder / "tampered");
    const apptest::Result tampered =
        apptest::RunApp({"run", "--headless", "--data-dir", (run.folder / "tampered").string(),
                         "--replay", (run.folder / "tampered.json").string()});
    EXPECT_EQ(tampered.exitCode, 4) << tampered.output;
    EXPECT_NE(tampered.output.find("mismatch at game time 17.000 s"), std::string::npos)
        << tampered.output;
}
