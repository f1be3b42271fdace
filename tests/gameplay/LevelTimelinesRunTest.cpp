// Every level finished as a player finishes it: the built app replays, headless, the
// campaign bot's recorded run of the level (tests/data/levels/levelNN/finish.json, written by
// scripts/record-level) from the first scene, over a store with the level unlocked and
// selected. The replay must follow the recording to its end, and the stored coins and
// unlocked levels afterwards must show the first day's reward, the level's reward and the
// next level opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

namespace fs = std::filesystem;

// What the daily reward pays on a store that has never claimed it; the bot claims it.
constexpr long long kFirstDayReward = 100;

class LevelTimelinesRun : public ::testing::TestWithParam<int> {};

TEST_P(LevelTimelinesRun, TheRecordedRunFinishesTheLevelAndPaysIt) {
    const int level = GetParam();
    const std::vector<long long> rewards = levelrun::LevelRewards();
    ASSERT_EQ(rewards.size(), size_t(PrefsConstants::TotalLevels));
    char name[32];
    std::snprintf(name, sizeof name, "level%02d/finish.json", level);
    const fs::path timeline = fs::path(TILLBROOK_TEST_DATA) / "levels" / name;
    ASSERT_TRUE(fs::is_regular_file(timeline)) << timeline;

    const fs::path data =
        apptest::FreshFolder(("tillbrook-level-timeline-" + std::to_string(level)).c_str());
    levelrun::SeedIntPreferences(data, {{PrefsConstants::UserConsent, 1},
                                        {PrefsConstants::Coins, 0},
                                        {PrefsConstants::SelectedLevel, level - 1},
                                        {PrefsConstants::UnlockedLevels, level}});
    const apptest::Result r = apptest::RunApp(
        {"run", "--headless", "--data-dir", data.string(), "--replay", timeline.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(kFirstDayReward + rewards[level - 1]));
    EXPECT_EQ(ints[PrefsConstants::UnlockedLevels],
              std::to_string(std::min(level + 1, PrefsConstants::TotalLevels)));
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelTimelinesRun,
                         ::testing::Range(1, PrefsConstants::TotalLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
