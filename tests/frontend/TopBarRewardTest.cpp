// The top bar's free-coins offer through the real ad facade and the simulated networks: a
// watched ad pays exactly 100 coins and says so for 1.5 s; an ad closed early pays nothing
// and asks to try again. The countdown before a gameplay interstitial asks for the gameplay
// placement once the count is over.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Paths.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/ui/Text.h"
#include "plugins/ads/models/AdEvent.h"
#include "tests/core/CoinCases.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using platform::SceneObject;

namespace {

// Builds the top bar and the sound objects in code rather than from the packaged template, so a
// test controls every reference the handler gets. Each test calls AddTopBarAndSound first, then
// StartLoaded, then drives bar_ directly and steps the world to let the ad, the message and the
// count-up run.
class TopBarRewardTest : public AdsTest {
protected:
    void AddTopBarAndSound() {
        SceneObject* sound = world_.CreateObject("Sound");
        music_ = world_.CreateObject("Music", sound)->AddComponent<platform::AudioSource>();
        music_->loop = true;
        auto* handler = sound->AddComponent<SoundHandler>();
        handler->MainSource = music_;
        handler->ClipSource =
            world_.CreateObject("Effects", sound)->AddComponent<platform::AudioSource>();
        handler->VoiceOverSource =
            world_.CreateObject("Voice", sound)->AddComponent<platform::AudioSource>();
        std::string error;
        handler->MainMusic = platform::AudioClip::LoadWav(
            platform::PackageRoot() / "assets/audio/main_music.wav", &error);
        handler->Coin =
            platform::AudioClip::LoadWav(platform::PackageRoot() / "assets/audio/coin.wav", &error);

        SceneObject* root = world_.CreateObject("TopBar");
        // The handler is added before its fields are filled, so no frame may be stepped until this
        // method has bound them all.
        bar_ = root->AddComponent<TopBarHandler>();
        // Panels start inactive, so one that a test later finds active was opened by the code
        // under test.
        auto panel = [&](const char* name) {
            SceneObject* o = world_.CreateObject(name, root);
            o->SetActive(false);
            return o;
        };
        bar_->CoinBox = panel("CoinBox");
        bar_->CoinsText =
            world_.CreateObject("CoinsText", bar_->CoinBox.Get())->AddComponent<platform::Text>();
        bar_->MessagePanel = panel("MessagePanel");
        bar_->MessageText = world_.CreateObject("MessageText", bar_->MessagePanel.Get())
                                ->AddComponent<platform::Text>();
        bar_->WatchAdPanel = panel("WatchAdPanel");
        bar_->WatchAdDescription = world_.CreateObject("Description", bar_->WatchAdPanel.Get())
                                       ->AddComponent<platform::Text>();
        bar_->TopBannerBG = panel("TopBannerBG");
        bar_->AdaptiveBG = panel("AdaptiveBG");
        bar_->ShowingAdPanel = panel("ShowingAdPanel");
        bar_->CountDownText = world_.CreateObject("CountDownText", bar_->ShowingAdPanel.Get())
                                  ->AddComponent<platform::Text>();
        bar_->BlackPanel = panel("BlackPanel");
        bar_->TapContinuePanel = panel("TapContinuePanel");
    }

    // Raw pointers into the scene built last. They dangle once a test destroys those objects, and
    // the next AddTopBarAndSound call sets them again.
    TopBarHandler* bar_ = nullptr;
    platform::AudioSource* music_ = nullptr;
};

}  // namespace

TEST_F(TopBarRewardTest, TheFreeCoinsOfferPaysOnlyForAWatchedAd) {
    struct Case {
        const char* outcome;
        int coins;
        const char* message;  // null: none
    };
    // Each case starts from 250 coins: 250 + 100 = 350 when the ad is watched to the end, and
    // still 250 otherwise.
    const Case cases[] = {
        {"complete", 350, "CONGRATULATIONS! YOU HAVE RECEIVED 100 COINS."},
        {"fail", 250, "Ad could not be completed. Try Again!"},
        {"skip", 250, "Ad could not be completed. Try Again!"},  // closed early
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Instance is static and outlives a pass of the loop, so both are emptied before the next
        // pair of handlers is created.
        SoundHandler::Instance.Reset();
        TopBarHandler::Instance.Reset();
        nlohmann::json settings = QuickSettings(1);
        // The outcome under test gets 1 and the other two 0, which leaves nothing to chance: for
        // "skip" the settings read complete 0, skip 1, fail 0.
        for (const char* outcome : {"complete", "skip", "fail"})
            settings["admob"]["rewarded"][outcome] = std::string(outcome) == c.outcome ? 1 : 0;
        // With no fill from Unity, the rewarded ad has to come from Admob, whose outcome was fixed
        // above.
        settings["unity"]["rewarded"]["fillRate"] = 0;
        AddTopBarAndSound();
        StartLoaded(ReadData("config.json"), settings);
        // Music must be playing before the offer opens, or the later checks that it stops and
        // resumes would prove nothing.
        SoundHandler::Instance->PlayMusic(Halvo::Tillbrook::Core::Music::MainMenu);
        StaticVariables::TotalCoins(250);
        bar_->ToggleCoinBox(true);
        world_.SetTimeScale(1);

        bar_->ShowWatchAdPanel();
        // The open question freezes the game: time stands still and the music is silent until it
        // is answered.
        EXPECT_FLOAT_EQ(world_.Clock().timeScale, 0.0f);
        EXPECT_FALSE(music_->IsPlaying());
        bar_->WatchAdYes();
        // The question closes first: time and music resume while the ad is up.
        EXPECT_FALSE(bar_->WatchAdPanel->ActiveSelf());
        EXPECT_FLOAT_EQ(world_.Clock().timeScale, 1.0f);
        EXPECT_TRUE(music_->IsPlaying());
        // The ad stays up 1 s; the message, if any, for 1.5 s after the network's answer.
        StepSeconds(1.2);
        EXPECT_EQ(platform::AdSimulators::ShowingAd(), nullptr);
        EXPECT_EQ(bar_->MessagePanel->ActiveSelf(), c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(bar_->MessageText->GetText(), c.message);
        }
        // This makes 2.7 s in all. The message appears at about 1 s and lasts 1.5 s, so it was up
        // at 1.2 s and is gone by now.
        StepSeconds(1.5);
        EXPECT_FALSE(bar_->MessagePanel->ActiveSelf());
        EXPECT_EQ(StaticVariables::TotalCoins(), c.coins);
        EXPECT_FLOAT_EQ(world_.Clock().timeScale, 1.0f);
        EXPECT_EQ(bar_->CoinsText->GetText(), std::to_string(c.coins));  // counted up, or left

        // The next pass builds a whole new scene in the same world, so the bar, the sound objects
        // and the ad manager all go, and one frame runs before anything is created again.
        world_.Destroy(&bar_->GameObject());
        world_.Destroy(&SoundHandler::Instance->GameObject());
        world_.Destroy(&manager_->GameObject());
        world_.Step(kFrame);
    }
}

TEST_F(TopBarRewardTest, TheRewardedCoinsSaturateAtTheCap) {
    // Each shared case gives a stored balance and the total expected after the reward is added.
    for (const cointest::CoinCase& c : cointest::kAddCases) {
        SCOPED_TRACE(c.name);
        SoundHandler::Instance.Reset();
        TopBarHandler::Instance.Reset();
        nlohmann::json settings = QuickSettings(1);
        settings["admob"]["rewarded"]["complete"] = 1;
        settings["admob"]["rewarded"]["skip"] = 0;
        settings["admob"]["rewarded"]["fail"] = 0;
        settings["unity"]["rewarded"]["fillRate"] = 0;
        AddTopBarAndSound();
        StartLoaded(ReadData("config.json"), settings);
        // Written straight to the preference, not through TotalCoins, so the pass starts from
        // exactly the stored value in the table.
        platform::Preferences().SetInt("Coins", c.stored);
        bar_->ToggleCoinBox(true);
        world_.SetTimeScale(1);

        bar_->ShowWatchAdPanel();
        bar_->WatchAdYes();
        StepSeconds(2.7);  // the ad, then the message and the count-up
        EXPECT_EQ(StaticVariables::TotalCoins(), c.expected);
        // The total is checked in three places: the accessor, the saved preference and the label.
        // The default of -1 keeps a missing key from passing as a balance of 0.
        EXPECT_EQ(platform::Preferences().GetInt("Coins", -1), c.expected);
        EXPECT_EQ(bar_->CoinsText->GetText(), std::to_string(c.expected));

        world_.Destroy(&bar_->GameObject());
        world_.Destroy(&SoundHandler::Instance->GameObject());
        world_.Destroy(&manager_->GameObject());
        world_.Step(kFrame);
    }
}

TEST_F(TopBarRewardTest, TheCountdownAsksForTheGameplayPlacementWhateverItsCallerNames) {
    AddTopBarAndSound();
    StartLoaded(ReadData("config.json"), QuickSettings(1));
    SoundHandler::Instance->PlayMusic(Halvo::Tillbrook::Core::Music::MainMenu);
    world_.SetTimeScale(1);

    // "Home" is switched off in the configuration; the gameplay placement goes to Admob.
    bar_->ShowAdCountDown(1, Halvo::AdPlugin::Models::AdEvent::Home);
    // The label is already set when ShowAdCountDown returns, before any frame is stepped.
    EXPECT_EQ(bar_->CountDownText->GetText(), "SHOWING AD IN: 1");
    // The countdown stops game time yet must still run out, so it cannot depend on scaled time.
    EXPECT_FLOAT_EQ(world_.Clock().timeScale, 0.0f);
    EXPECT_FALSE(music_->IsPlaying());
    // Just short of the 1 s count: neither the black panel nor an ad may be up yet.
    StepSeconds(0.9);
    EXPECT_FALSE(bar_->BlackPanel->ActiveSelf());
    EXPECT_EQ(platform::AdSimulators::ShowingAd(), nullptr);  // not before the count is over

    // An assertion, not an expectation, because the next line dereferences the pointer, which is
    // null if no ad came up within the limit.
    ASSERT_TRUE(StepUntil([&] { return platform::AdSimulators::ShowingAd() != nullptr; }, 30));
    const platform::ShowingAdState& ad = *platform::AdSimulators::ShowingAd();
    EXPECT_EQ(ad.network, platform::AdNetworkId::Admob);
    EXPECT_EQ(ad.kind, platform::AdKind::Interstitial);
    EXPECT_EQ(ad.unitId, "interstitial-1");
    EXPECT_TRUE(bar_->BlackPanel->ActiveSelf());

    // Once the ad is over, the black panel gives way to the tap panel, but the game stays paused.
    // Only ContinueGame brings back time and music.
    ASSERT_TRUE(StepUntil([&] { return bar_->TapContinuePanel->ActiveSelf(); }, 60));
    EXPECT_FALSE(bar_->BlackPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(world_.Clock().timeScale, 0.0f);
    bar_->ContinueGame();
    EXPECT_FLOAT_EQ(world_.Clock().timeScale, 1.0f);
    EXPECT_TRUE(music_->IsPlaying());
}
