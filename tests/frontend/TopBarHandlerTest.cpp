// The top bar: coin count-up, message timers, the watch-ad offer, the countdown before a
// gameplay interstitial (real time while game time stands), privacy consent and the
// connectivity monitor against a loopback server that answers and then refuses.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Text.h"
#include "plugins/ads/models/AdEvent.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/core/CoinCases.h"
#include "tests/platform/ClosedPort.h"

using namespace platform;
using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<AudioClip> Clip(const char* file) {
    std::string error;
    auto clip = AudioClip::LoadWav(PackageRoot() / "assets" / "audio" / file, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

using nettest::ClosedPort;

// Answers /connectivity with 204 and counts the checks it saw; the first `failFirst` checks
// get a 503 instead (a protocol error: the host is up, the service is not).
class ConnectivityServer {
public:
    explicit ConnectivityServer(int port = 0, int failFirst = 0) {
        server_.Get("/connectivity",
                    [this, failFirst](const httplib::Request&, httplib::Response& res) {
                        res.status = ++hits <= failFirst ? 503 : 204;
                    });
        server_.set_keep_alive_max_count(1);  // no idle connection to wait for when stopping
        port_ = port ? (server_.bind_to_port("127.0.0.1", port) ? port : -1)
                     : server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ConnectivityServer() {
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/connectivity";
    }
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class TopBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPreferences(nullptr);
        TopBarHandler::Instance.Reset();
        SoundHandler::Instance.Reset();
        UIHandler::Instance.Reset();
        HalvoAnalytics::Instance.Reset();
        Device::ClearOpenedUrls();
        InstallHttp(world);
    }
    void TearDown() override { Device::ClearOpenedUrls(); }

    // The overlay as a scene would lay it out; panels start hidden.
    void Build(std::string testUrl = {}) {
        World::BuildScope scope(world);
        SceneObject* sound = world.CreateObject("Sound");
        music = world.CreateObject("Music", sound)->AddComponent<AudioSource>();
        music->loop = true;
        effects = world.CreateObject("Effects", sound)->AddComponent<AudioSource>();
        auto* voice = world.CreateObject("Voice", sound)->AddComponent<AudioSource>();
        auto* handler = sound->AddComponent<SoundHandler>();
        handler->MainSource = music;
        handler->ClipSource = effects;
        handler->VoiceOverSource = voice;
        handler->MainMusic = Clip("main_music.wav");
        handler->Coin = Clip("coin.wav");

        SceneObject* root = world.CreateObject("TopBar");
        bar = root->AddComponent<TopBarHandler>();
        auto panel = [&](const char* name) {
            SceneObject* o = world.CreateObject(name, root);
            o->SetActive(false);
            return o;
        };
        auto label = [&](const char* name, SceneObject* parent) {
            return world.CreateObject(name, parent)->AddComponent<Text>();
        };
        bar->CoinBox = panel("CoinBox");
        bar->CoinsText = label("CoinsText", bar->CoinBox.Get());
        bar->MessagePanel = panel("MessagePanel");
        bar->MessageText = label("MessageText", bar->MessagePanel.Get());
        bar->PrivacyPanel = panel("PrivacyPanel");
        bar->PrivacyLink = "https://halvo.example/privacy";
        bar->NoInternetPanel = panel("NoInternetPanel");
        bar->TestUrl = std::move(testUrl);
        bar->ShowingAdPanel = panel("ShowingAdPanel");
        bar->CountDownText = label("CountDownText", bar->ShowingAdPanel.Get());
        bar->BlackPanel = panel("BlackPanel");
        bar->TapContinuePanel = panel("TapContinuePanel");
        bar->TopBannerBG = panel("TopBannerBG");
        bar->AdaptiveBG = panel("AdaptiveBG");
        bar->WatchAdPanel = panel("WatchAdPanel");
        bar->WatchAdDescription = label("WatchAdDescription", bar->WatchAdPanel.Get());
    }
    void Start() {
        world.Step(0);  // Start: the monitor begins; no time passes
        handlerOf().PlayMusic(Halvo::Tillbrook::Core::Music::MainMenu);
    }
    SoundHandler& handlerOf() { return *SoundHandler::Instance; }

    void Steps(int frames, double frameTime = 0.25) {
        for (int i = 0; i < frames; ++i) world.Step(frameTime);
    }
    // Steps until `done` holds, within a frame cap and a few seconds of real time; never a
    // sleep. Frames of zero length keep both clocks still while a request is on the wire.
    bool StepUntil(const std::function<bool()>& done, double frameTime = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int frame = 0; frame < 2'000'000; ++frame) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(frameTime);
        }
        return done();
    }
    static bool Showing(const Handle<SceneObject>& o) { return o->ActiveSelf(); }
    float TimeScale() const { return world.Clock().timeScale; }

    World world;
    TopBarHandler* bar = nullptr;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
};

}  // namespace

TEST_F(TopBarTest, TheCoinBoxShowsTheStoredTotal) {
    Build();
    Start();
    StaticVariables::TotalCoins(250);
    bar->ToggleCoinBox(true);
    EXPECT_TRUE(Showing(bar->CoinBox));
    EXPECT_EQ(bar->CoinsText->GetText(), "250");
    StaticVariables::TotalCoins(40);
    bar->ToggleCoinBox(false);  // written also when hiding
    EXPECT_FALSE(Showing(bar->CoinBox));
    EXPECT_EQ(bar->CoinsText->GetText(), "40");
    EXPECT_EQ(TopBarHandler::Instance.Get(), bar);
}

TEST_F(TopBarTest, AddingCoinsStoresAtOnceAndCountsTheLabelUpOverOneSecond) {
    Build();
    Start();
    StaticVariables::TotalCoins(250);
    bar->ToggleCoinBox(true);
    bar->AddCoins(100);
    EXPECT_EQ(StaticVariables::TotalCoins(), 350);
    EXPECT_EQ(effects->Clip()->Name(), "coin");
    EXPECT_TRUE(effects->Loop());

    std::vector<int> shown;
    int frames = 0;
    while (bar->CoinsText->GetText() != "350" && frames < 90) {
        world.Step(1.0 / 60.0);
        ++frames;
        shown.push_back(std::stoi(bar->CoinsText->GetText()));
        if (bar->CoinsText->GetText() != "350") {
            EXPECT_TRUE(effects->IsPlaying() && effects->Loop()) << "frame " << frames;
        }
    }
    EXPECT_NEAR(frames, 60, 1);  // one second of game time
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.front(), 250);
    EXPECT_NEAR(shown[29], 300, 2);  // halfway through the second, halfway up
    EXPECT_FALSE(effects->Loop());   // the cue once more, no longer looping
    EXPECT_TRUE(effects->IsPlaying());
    EXPECT_DOUBLE_EQ(effects->PlayTime(), 0.0);
    EXPECT_EQ(StaticVariables::TotalCoins(), 350);
}

TEST_F(TopBarTest, AddingCoinsSaturatesAndTheCountUpEndsOnTheStoredTotal) {
    Build();
    Start();
    bar->ToggleCoinBox(true);
    for (const cointest::CoinCase& c : cointest::kAddCases) {
        SCOPED_TRACE(c.name);
        platform::Preferences().SetInt(PrefsConstants::Coins, c.stored);
        const int before = StaticVariables::TotalCoins();
        bar->AddCoins(cointest::kAdd);
        EXPECT_EQ(StaticVariables::TotalCoins(), c.expected);  // stored at once
        EXPECT_EQ(platform::Preferences().GetInt(PrefsConstants::Coins, -1), c.expected);
        // One second of count-up, from the balance read back to the stored one.
        for (int frame = 0; frame < 61; ++frame) {
            world.Step(1.0 / 60.0);
            const long long shown = std::stoll(bar->CoinsText->GetText());
            EXPECT_GE(shown, before) << "frame " << frame;
            EXPECT_LE(shown, c.expected) << "frame " << frame;
        }
        EXPECT_EQ(bar->CoinsText->GetText(), std::to_string(c.expected));
        EXPECT_FALSE(effects->Loop());  // the count-up is over
    }
}

TEST_F(TopBarTest, ACountUpFromZeroToTheCapTakesOneSecondAndEndsExactly) {
    Build();
    Start();
    StaticVariables::TotalCoins(0);
    bar->ToggleCoinBox(true);
    bar->AddCoins(PrefsConstants::MaxCoins);
    // However far it goes, the count-up is one second of frames, each a handful of steps:
    // a count through every value would take minutes, so a wall-clock budget catches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::string cap = std::to_string(PrefsConstants::MaxCoins);
    std::vector<long long> shown;
    while (effects->Loop() && shown.size() < 90 && std::chrono::steady_clock::now() < deadline) {
        world.Step(1.0 / 60.0);
        shown.push_back(std::stoll(bar->CoinsText->GetText()));
    }
    EXPECT_NEAR(static_cast<double>(shown.size()), 60, 1);
    EXPECT_EQ(bar->CoinsText->GetText(), cap);
    EXPECT_EQ(StaticVariables::TotalCoins(), PrefsConstants::MaxCoins);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LE(shown.back(), PrefsConstants::MaxCoins);
    ASSERT_GE(shown.size(), 30u);
    EXPECT_NEAR(static_cast<double>(shown[29]), PrefsConstants::MaxCoins / 2.0,
                PrefsConstants::MaxCoins / 100.0);  // halfway up at half time
}

TEST_F(TopBarTest, MessagesCloseOnRealTimeAndTheFirstTimerHidesThePanel) {
    Build();
    Start();
    world.SetTimeScale(0);  // a frozen game still closes its messages
    std::vector<std::string> closed;
    bar->ShowMessage("FIRST", [&] { closed.push_back("first"); });
    EXPECT_TRUE(Showing(bar->MessagePanel));
    EXPECT_EQ(bar->MessageText->GetText(), "FIRST");
    Steps(2);  // 0.5 s
    bar->ShowMessage("SECOND", [&] { closed.push_back("second"); });
    EXPECT_EQ(bar->MessageText->GetText(), "SECOND");

    Steps(3);  // 1.25 s
    EXPECT_TRUE(Showing(bar->MessagePanel));
    EXPECT_TRUE(closed.empty());
    Steps(1);  // 1.5 s: the first call's timer
    EXPECT_FALSE(Showing(bar->MessagePanel));
    EXPECT_EQ(closed, std::vector<std::string>{"first"});
    Steps(2);  // 2.0 s: the second's, with the panel already hidden
    EXPECT_FALSE(Showing(bar->MessagePanel));
    EXPECT_EQ(closed, (std::vector<std::string>{"first", "second"}));
    bar->ShowMessage("NO CALLBACK");
    Steps(6);
    EXPECT_FALSE(Showing(bar->MessagePanel));
    EXPECT_DOUBLE_EQ(world.Clock().time, 0.0);
}

TEST_F(TopBarTest, TheFreeCoinsOfferFreezesTheGameUntilItCloses) {
    Build();
    Start();
    world.SetTimeScale(0.75f);
    bar->ShowMessage("OLD");
    bar->ShowWatchAdPanel();
    EXPECT_TRUE(Showing(bar->WatchAdPanel));
    EXPECT_EQ(bar->WatchAdDescription->GetText(), "DO YOU WANT TO WATCH AD TO GET FREE COINS");
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_TRUE(music->Playback().IsPaused());

    bar->ClosePanel();
    EXPECT_FALSE(Showing(bar->WatchAdPanel));
    EXPECT_FALSE(Showing(bar->MessagePanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.75f);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(TopBarTest, ClosingKeepsTheMusicPausedWhileAResultOrPausePanelShows) {
    Build();
    SceneObject* hudObject = nullptr;
    UIHandler* hud = nullptr;
    {
        World::BuildScope scope(world);
        hudObject = world.CreateObject("HUD");
        hud = hudObject->AddComponent<UIHandler>();
        for (auto* field : {&hud->PausePanel, &hud->CompletePanel, &hud->FailPanel}) {
            SceneObject* p = world.CreateObject("Panel", hudObject);
            p->SetActive(false);
            *field = p;
        }
    }
    Start();
    ASSERT_EQ(UIHandler::Instance.Get(), hud);
    struct Case {
        Handle<SceneObject> UIHandler::*panel;  // null: none shows
        bool resumes;
    };
    const Case cases[] = {{nullptr, true},
                          {&UIHandler::PausePanel, false},
                          {&UIHandler::CompletePanel, false},
                          {&UIHandler::FailPanel, false}};
    for (const Case& c : cases) {
        if (c.panel) (hud->*c.panel)->SetActive(true);
        world.SetTimeScale(1);
        music->UnPause();
        bar->ShowWatchAdPanel("ANY OFFER", "", {});
        bar->ClosePanel();
        EXPECT_EQ(music->IsPlaying(), c.resumes);
        EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
        if (c.panel) (hud->*c.panel)->SetActive(false);
    }
}

TEST_F(TopBarTest, AnOfferAskedTwiceStillRestoresTheGame) {
    Build();
    Start();
    world.SetTimeScale(1);
    bool rewarded = false;
    bar->ShowWatchAdPanel("UNLOCK THIS LEVEL?", "", [&] { rewarded = true; });
    bar->ShowWatchAdPanel("UNLOCK THIS LEVEL?", "", [&] { rewarded = true; });
    // No ads manager: no ad, no action of the offer, the panel closed and the game running.
    bar->WatchAdYes();
    Steps(8);
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(Showing(bar->WatchAdPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(TopBarTest, TheAdCountdownRunsOnRealTimeWhileTheGameStands) {
    Build();
    Start();
    world.SetTimeScale(1);
    Steps(1);
    const double gameTime = world.Clock().time;
    bar->ShowAdCountDown(3, AdEvent::Gameplay);
    EXPECT_TRUE(Showing(bar->ShowingAdPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_TRUE(music->Playback().IsPaused());

    // Frames of 0.25 s: one label per real second, then the cover, then tap-to-continue.
    std::vector<std::string> labels{bar->CountDownText->GetText()};
    for (int frame = 1; frame <= 12; ++frame) {
        world.Step(0.25);
        if (labels.back() != bar->CountDownText->GetText())
            labels.push_back(bar->CountDownText->GetText());
        if (frame == 4) {
            EXPECT_EQ(bar->CountDownText->GetText(), "SHOWING AD IN: 2");
        }
        if (frame < 12) {
            EXPECT_FALSE(Showing(bar->BlackPanel)) << frame;
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"SHOWING AD IN: 3", "SHOWING AD IN: 2",
                                                "SHOWING AD IN: 1"}));
    EXPECT_TRUE(Showing(bar->BlackPanel));
    EXPECT_FALSE(Showing(bar->TapContinuePanel));
    world.Step(0.25);  // 0.25 s of the 0.3 s
    EXPECT_FALSE(Showing(bar->TapContinuePanel));
    world.Step(0.25);
    EXPECT_TRUE(Showing(bar->TapContinuePanel));
    EXPECT_FALSE(Showing(bar->BlackPanel));
    Steps(20);  // frozen until the tap
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_DOUBLE_EQ(world.Clock().time, gameTime);

    bar->ContinueGame();
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(Showing(bar->ShowingAdPanel));
    EXPECT_FALSE(Showing(bar->TapContinuePanel));
    EXPECT_FALSE(Showing(bar->BlackPanel));
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(TopBarTest, ACountdownOfZeroGoesStraightToTheInterstitial) {
    Build();
    Start();
    bar->ShowAdCountDown(0, AdEvent::Gameplay);
    EXPECT_TRUE(Showing(bar->BlackPanel));
    EXPECT_EQ(bar->CountDownText->GetText(), "");
    Steps(2);
    EXPECT_TRUE(Showing(bar->TapContinuePanel));
}

TEST_F(TopBarTest, PrivacyChoicesAreStoredAsOneOrZero) {
    Build();
    Start();
    for (const bool agree : {true, false, true}) {
        bar->ShowPrivacyPanel();
        EXPECT_TRUE(Showing(bar->PrivacyPanel));
        bar->AgreePolicy(agree);
        EXPECT_FALSE(Showing(bar->PrivacyPanel));
        EXPECT_EQ(Preferences().GetInt(PrefsConstants::UserConsent, -1), agree ? 1 : 0);
    }
}

TEST_F(TopBarTest, OpeningThePrivacyLinkReportsAndOpensThePolicy) {
    std::string pattern = (fs::temp_directory_path() / "tillbrook-topbar-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path previous = DataFolder();
    SetDataFolder(pattern);
    PlatformSettings::Install(nlohmann::json::object());
    InstallAnalyticsSdk(world);
    Build();
    auto* analytics = world.CreateObject("Analytics")->AddComponent<HalvoAnalytics>();
    Start();
    Steps(2);
    ASSERT_TRUE(analytics->Initialized());

    bar->OpenPrivacyLink();
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(Device::OpenedUrls()[0], "https://halvo.example/privacy");
    std::ifstream log(AnalyticsSdk::LogPath());
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(nlohmann::json::parse(line)["event"], "PrivacyBtn");

    SetDataFolder(previous);
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

TEST_F(TopBarTest, StartingWithoutNetworkBlocksTheGameAfterThreeSeconds) {
    Build("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/connectivity");
    Start();
    Steps(11);  // 2.75 s
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    Steps(1);  // 3 s: the check goes out
    ASSERT_TRUE(StepUntil([&] { return Showing(bar->NoInternetPanel); }));
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_DOUBLE_EQ(world.Clock().time, 3.0);
}

TEST_F(TopBarTest, TheMonitorBlocksWhileRefusedAndRestoresTimeAfterASuccess) {
    auto server = std::make_unique<ConnectivityServer>();
    const int port = server->Port();
    ASSERT_GT(port, 0);
    Build(server->Url());
    Start();
    world.SetTimeScale(0.5f);

    // Served: every 3 s of game time a check, and nothing changes.
    Steps(23);  // 2.875 s of game time
    EXPECT_EQ(server->hits, 0);
    Steps(1);
    ASSERT_TRUE(StepUntil([&] { return server->hits == 1; }));
    // The next check comes only after this one ended and another 3 s passed.
    ASSERT_TRUE(StepUntil([&] { return server->hits == 2; }, 0.25));
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);

    // Refused: the panel shows and the game stops.
    server.reset();
    ASSERT_TRUE(StepUntil([&] { return Showing(bar->NoInternetPanel); }, 0.25));
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);

    // Still refused at the checks that follow (on real time now): the panel stays, and the
    // scale they find, the 0 the first failure set, is not saved over the 0.5.
    const double gameTime = world.Clock().time;
    Steps(40);  // 10 s of real time: three more checks, all refused
    EXPECT_TRUE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    EXPECT_DOUBLE_EQ(world.Clock().time, gameTime);

    // Served again, with the game still standing: a check on real time succeeds, hides the
    // panel and brings the saved scale back.
    server = std::make_unique<ConnectivityServer>(port);
    ASSERT_EQ(server->Port(), port);
    ASSERT_TRUE(StepUntil([&] { return !Showing(bar->NoInternetPanel); }, 0.25));
    EXPECT_EQ(server->hits, 1);
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);
    EXPECT_DOUBLE_EQ(world.Clock().time, gameTime);
}

// The monitor once waited on game time, so the failure's time scale of 0 stopped every
// later check and the scene stood for good. Headless delivery, as the app runs: each check
// ends in the frame after the one that sent it, so the frames it lands in are exact.
TEST_F(TopBarTest, AFailedCheckIsRetriedOnRealTimeAndASuccessLetsTheGameGoOn) {
    InstallHttp(world, HttpDelivery::NextFrame);
    ConnectivityServer server(0, /*failFirst=*/1);
    ASSERT_GT(server.Port(), 0);
    Build(server.Url());
    Start();
    world.SetTimeScale(0.5f);

    // 3 s of game time at half speed: 24 frames of 0.25 s send the check; its answer ends it
    // in the frame after (the server counts a check once it has answered it).
    Steps(23);
    EXPECT_EQ(server.hits, 0);
    Steps(1);  // sent
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    Steps(1);  // the 503
    EXPECT_EQ(server.hits, 1);
    EXPECT_TRUE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    const double gameTime = world.Clock().time;
    EXPECT_DOUBLE_EQ(gameTime, 3.125);  // that frame ran at half speed before the stop

    // The game stands, the monitor does not: 3 s of real time later the next check goes out.
    Steps(11);  // 2.75 s
    EXPECT_EQ(server.hits, 1);
    Steps(1);  // 3 s: sent
    EXPECT_TRUE(Showing(bar->NoInternetPanel));
    Steps(1);  // the 204: the panel goes and the game runs at the scale it had
    EXPECT_EQ(server.hits, 2);
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);
    EXPECT_DOUBLE_EQ(world.Clock().time, gameTime);

    // Back on game time: the next check 3 s of game time later (24 frames at half speed),
    // not 3 s of real time (12 frames).
    Steps(12);
    EXPECT_EQ(server.hits, 2);
    Steps(13);  // sent in the 24th, answered in the 25th
    EXPECT_EQ(server.hits, 3);
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);
}

TEST_F(TopBarTest, WithoutATestAddressTheMonitorStaysOff) {
    Build();
    Start();
    world.SetTimeScale(1);
    Steps(40);  // 10 s: three rounds of the monitor
    EXPECT_FALSE(Showing(bar->NoInternetPanel));
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(TopBarTest, ACountdownStartedTwiceStillRestoresTheGame) {
    Build();
    Start();
    world.SetTimeScale(0.5f);
    bar->ShowAdCountDown(0, AdEvent::Gameplay);
    bar->ShowAdCountDown(0, AdEvent::Gameplay);  // the frozen 0 is not saved over the 0.5
    Steps(2);
    ASSERT_TRUE(Showing(bar->TapContinuePanel));
    bar->ContinueGame();
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);
}

TEST_F(TopBarTest, WithoutASoundHandlerThePanelsStillOpenAndClose) {
    Build();
    Start();
    world.Destroy(&SoundHandler::Instance->GameObject());
    world.Step(0);
    ASSERT_FALSE(SoundHandler::Instance);
    world.SetTimeScale(1);
    StaticVariables::TotalCoins(10);

    bar->AddCoins(5);
    Steps(5);
    EXPECT_EQ(bar->CoinsText->GetText(), "15");
    bar->ShowWatchAdPanel();
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
    bar->ClosePanel();
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    bar->ShowAdCountDown(1, AdEvent::Gameplay);
    Steps(6);
    ASSERT_TRUE(Showing(bar->TapContinuePanel));
    bar->ContinueGame();
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(Showing(bar->ShowingAdPanel));
}
