// The campaign bot run as a user runs it: the built app plays the whole game headless from
// an empty data folder, pressing only what is on screen; the stored progress, coins and
// purchases and the analytics log afterwards tell whether every level was played and paid.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TILLBROOK_SOURCE_DIR;
const fs::path kData = TILLBROOK_TEST_DATA;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Purchase {
    std::string screen;
    int index;
    long long price;
};

// What the bot says it bought ("bot: purchase CharacterSelection 2 500") and claimed.
std::vector<Purchase> Purchases(const std::string& output) {
    std::vector<Purchase> purchases;
    const std::regex line(R"(bot: purchase (\w+) (\d+) (\d+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it)
        purchases.push_back({(*it)[1], std::stoi((*it)[2]), std::stoll((*it)[3])});
    return purchases;
}

long long DailyCoins(const std::string& output) {
    std::smatch m;
    const std::regex line(R"(daily rewards (\d+) coins)");
    return std::regex_search(output, m, line) ? std::stoll(m[1]) : -1;
}

std::vector<std::string> LevelEvents(const fs::path& folder) {
    std::vector<std::string> events;
    std::ifstream in(folder / "analytics.jsonl");
    const std::regex event(R"re("event": "(LevelPlay_\d+|LevelComplete_\d+|LevelFail_\d+)")re");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, event)) events.push_back(m[1]);
    return events;
}

apptest::Result RunBot(const fs::path& data, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"run",      "--headless", "--bot",
                                  "campaign", "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return apptest::RunApp(args);
}

// A finished campaign: twelve levels unlocked and played in order, and the coins exactly
// what the rewards, the day's prize and the purchases add up to.
void ExpectWholeCampaign(const fs::path& data, const apptest::Result& r) {
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("campaign complete: 12 levels"), std::string::npos) << r.output;

    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints[PrefsConstants::UnlockedLevels], "12");

    const std::vector<long long> rewards = levelrun::LevelRewards();
    ASSERT_EQ(rewards.size(), 12u);
    long long expected = 0;
    for (long long reward : rewards) expected += reward;
    const long long daily = DailyCoins(r.output);
    EXPECT_GT(daily, 0) << "a first launch has a reward due";
    expected += daily;
    for (const Purchase& p : Purchases(r.output)) {
        expected -= p.price;
        // What was paid for is owned.
        const char* key = p.screen == "CharacterSelection" ? PrefsConstants::PlayerUnlocked
                                                           : PrefsConstants::VehicleUnlocked;
        EXPECT_EQ(ints[key + std::to_string(p.index - 1)], "1") << p.screen << " " << p.index;
    }
    EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(expected)) << r.output;

    std::vector<std::string> inOrder;
    for (int n = 1; n <= 12; ++n) {
        inOrder.push_back("LevelPlay_" + std::to_string(n));
        inOrder.push_back("LevelComplete_" + std::to_string(n));
    }
    EXPECT_EQ(LevelEvents(data), inOrder);
}

}  // namespace

TEST(CampaignBot, PlaysTheWholeCampaignFromAFreshInstall) {
    const fs::path data = apptest::FreshFolder("tillbrook-bot-campaign");
    ExpectWholeCampaign(data, RunBot(data));
}

TEST(CampaignBot, FinishesWhenAThirdOfAdLoadsAndShowsFail) {
    const fs::path data = apptest::FreshFolder("tillbrook-bot-flaky-ads");
    ExpectWholeCampaign(data,
                        RunBot(data, {"--settings", (kData / "bot/flaky-ads.json").string()}));
}

// Asked to pause once, the bot presses PAUSE that far into level 1, sits through the pause's
// ad, presses RESUME and still finishes the level.
TEST(CampaignBot, PausesOnceIntoALevelWhenAskedAndGoesOn) {
    const fs::path data = apptest::FreshFolder("tillbrook-bot-pause");
    fs::create_directories(data);
    levelrun::SeedIntPreferences(data, {{PrefsConstants::UserConsent, 1},
                                        {PrefsConstants::Coins, 0},
                                        {PrefsConstants::SelectedLevel, 0},
                                        {PrefsConstants::UnlockedLevels, 1}});
    const apptest::Result r =
        apptest::RunApp({"run", "--headless", "--bot", "level", "1", "--bot-pause-at", "20",
                         "--data-dir", data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> presses;
    std::ifstream in(data / "analytics.jsonl");
    const std::regex event(R"re("event": "(LevelPlay_1|PauseBtn|ResumeBtn|LevelComplete_1)")re");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, event)) presses.push_back(m[1]);
    EXPECT_EQ(presses, (std::vector<std::string>{"LevelPlay_1", "PauseBtn", "ResumeBtn",
                                                 "LevelComplete_1"}));
    EXPECT_EQ(levelrun::StoredInts(data)[PrefsConstants::UnlockedLevels], "2");
}

// The ad configuration puts every banner in the bottom-right corner, over the NEXT button
// of the level selection: the bot cannot press it, says so and leaves a picture.
TEST(CampaignBot, ABannerOverAButtonStopsTheBotNamingTheButton) {
    const std::string served = ReadFile(kData / "bot/banner-bottom-right.json");
    ASSERT_FALSE(served.empty());
    // The packaged file host's documents, but for the ad configuration.
    httplib::Server server;
    server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/Morvelkit/main/Advertisement/com.halvo.tillbrook.json") {
            res.set_content(served, "application/json");
            return;
        }
        if (req.path == "/connectivity") {
            res.set_content("ok", "text/plain");
            return;
        }
        const fs::path file = kSource / "filehost" / fs::path(req.path).relative_path();
        if (req.path.find("..") != std::string::npos || !fs::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        res.set_content(ReadFile(file), "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    const fs::path data = apptest::FreshFolder("tillbrook-bot-banner");
    fs::create_directories(data);
    const fs::path settings = data.string() + "-settings.json";
    std::ofstream(settings) << R"({"fileHostBase": "http://127.0.0.1:)" << port << R"(/"})";
    fs::remove(data.string() + "-stuck.png");
    const apptest::Result r = RunBot(data, {"--settings", settings.string()});
    server.stop();
    serving.join();

    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("bot stuck: level 1, step \"choosing the level\": waiting for "
                            "Canvas/NextBtn (covered by \"AdOverlay/Banner\")"),
              std::string::npos)
        << r.output;
    // The picture, when this machine renders offscreen.
    if (r.output.find("the stuck frame is in") != std::string::npos) {
        EXPECT_TRUE(fs::exists(data.string() + "-stuck.png"));
    }
}
