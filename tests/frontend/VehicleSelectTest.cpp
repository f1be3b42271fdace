// The packaged tractor screen played through its buttons and slider: browsing that stops at
// both ends, the paint kept while browsing, buying with the price and one coin short,
// rewarded ads towards the default count of 3, confirming tractor 3 through the loading
// overlay with the preference store untouched, and the back step.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "frontend/CharacterSelectHandler.h"
#include "frontend/FarmerLook.h"
#include "frontend/LevelSelectHandler.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "frontend/TractorLook.h"
#include "frontend/VehicleSelectHandler.h"
#include "gameplay/GameManager.h"
#include "platform/core/Paths.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/UIEvents.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"
#include "tests/plugins/ads/AdsTestKit.h"

using platform::SceneObject;

namespace {

// The sound player and the top bar as the consent scene leaves them: copies of their packaged
// templates that outlive scene loads (the selection scenes hold neither).
void AddPersistentOverlays(platform::World& world) {
    // Each overlay is checked before it is built. The fatal assertion leaves only this helper when
    // a template fails to load, so a caller has to wrap the call to stop as well. The message
    // guards against an empty error list before reading its first entry.
    for (const char* name : {"SoundPlayer", "TopBar"}) {
        std::vector<std::string> errors;
        const auto overlay =
            platform::TemplateAsset::LoadFile(platform::PackageRoot(), name, errors);
        ASSERT_TRUE(overlay) << name << ": " << (errors.empty() ? "" : errors[0]);
        overlay->Build(world, nullptr);
    }
}

// Returns the whole file as one string, which StartLoaded takes in place of a downloaded or stored
// configuration. Nothing is checked here: a file that cannot be opened gives an empty string.
std::string SelectionAds() {
    std::ifstream in(std::string(TILLBROOK_TEST_DATA) + "/frontend/selection/ads.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drives the real tractor scene rather than a handler built by hand. SetUp clears the process-wide
// state and installs input, analytics and the scene source, then Open starts the ads and loads the
// screen, and the tests press buttons through Click and read the outcome from screen_. The world
// itself comes from the base fixture, so the base SetUp has to run first.
class VehicleSelectTest : public adstest::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        coretest::ResetProcessState();
        // These instances are static and outlive a test's world, so what an earlier test
        // registered would still be found here without the reset.
        LevelSelectHandler::Instance.Reset();
        CharacterSelectHandler::Instance.Reset();
        VehicleSelectHandler::Instance.Reset();
        platform::UIEvents::Reset();
        platform::InstallInput(world_);
        platform::InstallAnalyticsSdk(world_);
        // Scenes are loaded by name, so the library has to be attached before Open asks for
        // "VehicleSelection".
        world_.SetSceneSource(&library_);
    }
    void TearDown() override {
        TractorLook::Choose(0);  // the choice outlives scenes, not tests
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
        // The base goes last, mirroring SetUp, because the lines above still belong to the state
        // this fixture put on top of it.
        AdsTest::TearDown();
    }

    // The ads manager, analytics and the loading overlay ready, then the tractor screen's
    // first frame. A rewarded ad ends as `rewarded` says.
    void Open(const char* rewarded = "complete", bool withOverlay = true) {
        // Exactly one of the three outcomes gets weight 1 and the others 0, which makes the ad's
        // end certain instead of random. With "fail" the weights are complete 0, skip 0, fail 1. A
        // name outside the three would leave all of them at 0.
        nlohmann::json settings = adstest::QuickSettings(1);
        for (const char* outcome : {"complete", "skip", "fail"})
            settings["admob"]["rewarded"][outcome] = std::string(outcome) == rewarded ? 1 : 0;
        StartLoaded(SelectionAds(), settings);
        world_.CreateObject("HalvoAnalytics")
            ->AddComponent<Halvo::AnalyticPlugin::HalvoAnalytics>();
        // The confirm tests read the last analytics entry, so the plugin has to be initialized
        // before the screen can report anything.
        ASSERT_TRUE(StepUntil([] {
            auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
            return analytics && analytics->Initialized();
        }));
        // A fatal assertion inside the helper returns only from the helper; the wrapper makes Open
        // stop there too.
        ASSERT_NO_FATAL_FAILURE(AddPersistentOverlays(world_));
        // The overlay as the splash scene leaves it: surviving, its screen hidden again.
        if (withOverlay) AddOverlay();
        // The scene comes after the ads, the analytics and the overlays, so its handler can find
        // them all from its first frame on. The frame stepped next gives it that start before the
        // tests look at it.
        ASSERT_TRUE(world_.LoadSceneNow("VehicleSelection"));
        world_.Step(adstest::kFrame);
        // A plain pointer into the loaded scene. It is good only while that scene stays loaded, so
        // a test that moves to another scene must copy what it needs first.
        screen_ = VehicleSelectHandler::Instance.Get();
        ASSERT_NE(screen_, nullptr);
    }
    // Builds a small overlay from two objects. The frame runs while the screen object is still
    // active, and only then is it hidden, so finding it active later shows that the confirm step
    // brought it up.
    void AddOverlay() {
        auto* loading = world_.CreateObject("Loading")->AddComponent<LoadingHandler>();
        loading->LoadingScreen = world_.CreateObject("LoadingScreen", &loading->GameObject());
        world_.Step(adstest::kFrame);
        loading->LoadingScreen->SetActive(false);
    }
    // A path that leads to no object gives false, just like a press that does not land, so
    // ASSERT_TRUE around it covers both.
    bool Click(const std::string& path) {
        SceneObject* o = world_.Find(path);
        return o && presses::Click(*o);
    }
    // An empty handle counts as hidden. The check covers the parents too, so a button under a
    // hidden panel is not taken as shown.
    static bool Shows(const platform::Handle<SceneObject>& o) {
        return o && o->ActiveInHierarchy();
    }
    // An open tractor offers Select alone; a closed one offers Buy and the ad button together.
    // Checking all three catches a mix of the two states.
    void ExpectOpen(bool open) const {
        EXPECT_EQ(Shows(screen_->SelectBtn), open);
        EXPECT_EQ(Shows(screen_->BuyBtn), !open);
        EXPECT_EQ(Shows(screen_->WatchAdBtn), !open);
    }
    // The at() calls throw on an index outside the lists instead of reading past them. The
    // reference points into the screen's own list and lives no longer than the screen.
    const std::shared_ptr<platform::Texture>& Paint(int tractor, int variant) const {
        return screen_->Tractors.at(static_cast<size_t>(tractor))
            .VehicleTextures.at(static_cast<size_t>(variant));
    }

    platform::SceneLibrary library_{platform::PackageRoot()};
    coretest::ScopedDataFolder data_;
    VehicleSelectHandler* screen_ = nullptr;
};

}  // namespace

// Walks 0, 1, 2, 3 and back to 2, checking the whole screen at each stop, then passes indices
// outside the list and lets the bars settle.
TEST_F(VehicleSelectTest, BrowsingStopsAtBothEnds) {
    Open();
    ASSERT_EQ(screen_->Tractors.size(), 4u);
    EXPECT_EQ(screen_->VehicleMaterial->MainTexture(), Paint(0, 0));
    EXPECT_TRUE(StaticVariables::VehicleUnlocked(0));
    EXPECT_TRUE(TopBarHandler::Instance->CoinBox->ActiveSelf());
    EXPECT_TRUE(SoundHandler::Instance->MainSource->IsPlaying());
    // The banner is asked for through the ads manager and needs some time to appear, so it is
    // checked after half a second and not on the first frame.
    StepSeconds(0.5);
    EXPECT_TRUE(AdHelper::isShowingTopBanner());

    struct Step {
        const char* button;
        int tractor;
        bool prev, next, open;
    };
    // The first row presses nothing and checks the opening state. Previous is hidden at 0 and Next
    // at 3, the two ends of the four tractors, and only tractor 0 starts open.
    const Step steps[] = {
        {nullptr, 0, false, true, true},
        {"Canvas/NextBtn", 1, true, true, false},
        {"Canvas/NextBtn", 2, true, true, false},
        {"Canvas/NextBtn", 3, true, false, false},
        {"Canvas/PreviousBtn", 2, true, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tractor);
        if (s.button) {
            ASSERT_TRUE(Click(s.button));
        }
        EXPECT_EQ(screen_->CurrentVehicle(), s.tractor);
        EXPECT_EQ(Shows(screen_->PrevBtn), s.prev);
        EXPECT_EQ(Shows(screen_->NextBtn), s.next);
        ExpectOpen(s.open);
        EXPECT_EQ(screen_->PriceText->GetText(),
                  std::to_string(screen_->Tractors[static_cast<size_t>(s.tractor)].Price));
        // The slider has not been touched in this test, so the paint is variant 0 at each stop.
        EXPECT_EQ(screen_->VehicleMaterial->MainTexture(), Paint(s.tractor, 0));
        // The stage wears the browsed tractor's own shape.
        const auto& model = screen_->Tractors[static_cast<size_t>(s.tractor)].Model;
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(screen_->TractorModel->Mesh(), model);
    }
    // Compares each pair once, six pairs for four tractors. Were two shapes the same, the mesh
    // check in the loop could pass with the wrong tractor on the stage.
    for (size_t a = 0; a < screen_->Tractors.size(); ++a)
        for (size_t b = a + 1; b < screen_->Tractors.size(); ++b)
            EXPECT_NE(screen_->Tractors[a].Model, screen_->Tractors[b].Model) << a << b;
    // Indices a callback list might pass from outside the list change nothing.
    for (const int outside : {-1, 4, 99}) screen_->VehicleSelect(outside);
    // The walk ended on 2, so 2 is what has to remain after the three calls.
    EXPECT_EQ(screen_->CurrentVehicle(), 2);
    // The bars move from where they are to the browsed tractor's figures in 1 s.
    const Vehicle& third = screen_->Tractors[2];
    // Slightly more than the one second of the animation, so the last frame has surely reached the
    // end value.
    StepSeconds(1.05);
    // The figures run to 100 and a bar's fill runs from 0 to 1, so a figure of 80 has to show as
    // 0.8.
    EXPECT_FLOAT_EQ(screen_->HorsePowerBar->FillAmount(), third.HorsePower / 100);
    EXPECT_FLOAT_EQ(screen_->EngineBar->FillAmount(), third.Engine / 100);
    EXPECT_FLOAT_EQ(screen_->SpeedBar->FillAmount(), third.Speed / 100);
    EXPECT_FLOAT_EQ(screen_->SteeringBar->FillAmount(), third.Steering / 100);
}

// The tone is chosen once on tractor 0 and has to carry over to tractor 1 and back, each tractor
// using its own texture for that tone.
TEST_F(VehicleSelectTest, ThePaintVariantIsKeptWhileBrowsing) {
    Open();
    // The slider has to reach 2, or the value set next could not be a valid position.
    ASSERT_GE(screen_->RimSlider->maxValue, 2);
    screen_->RimSlider->Value(2);
    EXPECT_EQ(screen_->CurrentTone(), 2);
    EXPECT_EQ(screen_->VehicleMaterial->MainTexture(), Paint(0, 2));
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    EXPECT_EQ(screen_->VehicleMaterial->MainTexture(), Paint(1, 2));
    // Makes sure that variants 0 and 2 really differ on tractor 1; otherwise the check before it
    // would also pass if browsing had gone back to the first paint.
    EXPECT_NE(Paint(1, 2), Paint(1, 0));
    ASSERT_TRUE(Click("Canvas/PreviousBtn"));
    EXPECT_EQ(screen_->VehicleMaterial->MainTexture(), Paint(0, 2));
}

// Plays two purchases of tractor 1 on one screen. With a price of 500 the first holds 499 coins,
// which must stay 499 with the tractor closed; the second holds 500, which must drop to 0 with it
// open.
TEST_F(VehicleSelectTest, BuyingTakesExactlyThePriceAndOneCoinShortKeepsEverything) {
    struct Case {
        int shortBy;
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {0, true, "CONGRATS! YOU HAVE UNLOCKED A VEHICLE"},
        {1, false, "SORRY! YOU DON'T HAVE ENOUGH COINS TO PURCHASE THIS PLAYER"},
    };
    Open();
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    const int price = screen_->Tractors[1].Price;
    ASSERT_GT(price, 0);
    // One short first, so the screen stays on a closed tractor for the exact case.
    for (const Case& c : {cases[1], cases[0]}) {
        SCOPED_TRACE(c.shortBy);
        // The balance is set directly for each case, so the second does not depend on what the
        // first left.
        StaticVariables::TotalCoins(price - c.shortBy);
        TopBarHandler::Instance->ToggleCoinBox(true);
        const platform::AudioSource& effects = *SoundHandler::Instance->ClipSource;
        // The play count adds up over both cases, so it is read before the press and only the
        // difference is compared. Both outcomes play the cue once, the refusal included.
        const int coinCues = gameplaytest::Plays(effects, "coin");
        ASSERT_TRUE(Click("Canvas/BuyBtn"));
        EXPECT_EQ(StaticVariables::VehicleUnlocked(1), c.opens);
        // In the refused case the balance is still the one set above, price minus the single
        // missing coin.
        EXPECT_EQ(StaticVariables::TotalCoins(), c.opens ? 0 : price - 1);
        ExpectOpen(c.opens);
        EXPECT_EQ(TopBarHandler::Instance->CoinsText->GetText(),
                  std::to_string(StaticVariables::TotalCoins()));
        EXPECT_EQ(gameplaytest::Plays(effects, "coin") - coinCues, 1);
        EXPECT_EQ(TopBarHandler::Instance->MessageText->GetText(), c.message);
        StepSeconds(1.6);
    }
}

// Tractor 2 opens on the third completed ad and not before, with the stored count and the label
// moving together after each one.
TEST_F(VehicleSelectTest, ATractorWithoutASceneCountOpensAfterThreeAds) {
    // Checks the default of the type itself, while the later check on the packaged tractor shows
    // that the scene leaves it at the same number.
    EXPECT_EQ(Vehicle{}.VideosCount, 3);
    Open();
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ASSERT_EQ(screen_->Tractors[2].VideosCount, 3);
    EXPECT_EQ(screen_->WatchAdText->GetText(), "WATCH 3 ADS\nTO UNLOCK");
    for (int watched = 1; watched <= 3; ++watched) {
        SCOPED_TRACE(watched);
        ASSERT_TRUE(Click("Canvas/WatchAdBtn"));
        // The ad takes a while to come up, so the wait has two parts. Waiting only for no ad to be
        // showing would succeed at once, before this one had started.
        ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
        ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() == nullptr; }, 120));
        // Leaves the reward a few frames to reach the screen after the ad has closed.
        StepSeconds(0.2);
        // The default of -1 tells a count that was never written from a stored one.
        EXPECT_EQ(platform::Preferences().GetInt("VehicleWatchedVideos2", -1), watched);
        // The label counts down what is left: after the first ad it says 2, after the third 0, at
        // which point the button itself is hidden.
        EXPECT_EQ(screen_->WatchAdText->GetText(),
                  "WATCH " + std::to_string(3 - watched) + " ADS\nTO UNLOCK");
        EXPECT_EQ(StaticVariables::VehicleUnlocked(2), watched == 3);
        ExpectOpen(watched == 3);
    }
}

// The rewarded ad is set to fail, so the press must lead to the apology and leave both the count
// and the lock as they were.
TEST_F(VehicleSelectTest, AnAdNotWatchedToTheEndCountsNothing) {
    Open("fail");
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ASSERT_TRUE(Click("Canvas/WatchAdBtn"));
    // Waits for the message and not for an ad on screen, since the message is what marks the end
    // of the failed attempt.
    ASSERT_TRUE(StepUntil([] { return TopBarHandler::Instance->MessagePanel->ActiveSelf(); }, 60));
    EXPECT_EQ(TopBarHandler::Instance->MessageText->GetText(),
              "SORRY! AD WAS NOT COMPLETED. TRY AGAIN");
    EXPECT_EQ(screen_->WatchedVideos(), 0);
    EXPECT_FALSE(StaticVariables::VehicleUnlocked(1));
}

TEST_F(VehicleSelectTest, ConfirmingTractorThreeReportsItAndLoadsThroughTheOverlayStoringNothing) {
    Open();
    // Opened directly and before browsing there, so that Select is offered on arrival. The coins
    // get a distinct amount, so any charge made by confirming would show in the snapshot.
    StaticVariables::UnlockVehicle(2);
    StaticVariables::TotalCoins(1234);
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ASSERT_TRUE(Click("Canvas/NextBtn"));
    ExpectOpen(true);
    // Every key the front end and the gameplay scene read, before and after the confirm.
    std::vector<std::string> keys = {PrefsConstants::Coins,          PrefsConstants::SelectedLevel,
                                     PrefsConstants::UnlockedLevels, PrefsConstants::CurrentPlayer,
                                     PrefsConstants::PlayerType,     PrefsConstants::Control,
                                     PrefsConstants::FirstTime};
    // Lock and ad count are stored per tractor under a prefix followed by the index, so each
    // tractor adds two keys.
    for (int i = 0; i < PrefsConstants::TotalVehicles; ++i) {
        keys.push_back(PrefsConstants::VehicleUnlocked + std::to_string(i));
        keys.push_back(PrefsConstants::VehicleWatchedVideos + std::to_string(i));
    }
    auto snapshot = [&] {
        std::map<std::string, std::pair<bool, int>> values;
        // Stores whether the key exists next to its value. A key that was never written reads as
        // absent with -7, so creating one during the confirm is noticed whatever value it gets.
        for (const std::string& key : keys)
            values[key] = {platform::Preferences().HasKey(key),
                           platform::Preferences().GetInt(key, -7)};
        return values;
    };
    const auto before = snapshot();

    ASSERT_TRUE(Click("Canvas/SelectBtn"));
    // Compared right after the press, before a frame is stepped. The choice itself is kept in
    // TractorLook, in memory.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(TractorLook::Chosen(), 2);
    const std::vector<std::string> log = coretest::AnalyticsLog();
    ASSERT_FALSE(log.empty());
    // The report counts from 1 while the choice counts from 0, so index 2 is logged as 3.
    EXPECT_EQ(log.back(), "VehicleSelect_3");
    LoadingHandler& loading = *LoadingHandler::Instance;
    EXPECT_TRUE(loading.LoadingScreen->ActiveSelf());
    EXPECT_EQ(loading.SceneToLoad(), "Gameplay");
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "VehicleSelection");  // the overlay decides when
    ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
    // The ad on the way to the game is an interstitial, unlike the rewarded one behind the ad
    // button.
    EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::Interstitial);
}

// Confirming must cope with no LoadingHandler in the world: the report and the ad still happen,
// and only the scene change does not.
TEST_F(VehicleSelectTest, WithoutTheOverlayConfirmReportsAndAsksForTheAdButStays) {
    Open("complete", false);
    ASSERT_TRUE(Click("Canvas/SelectBtn"));
    const std::vector<std::string> log = coretest::AnalyticsLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "VehicleSelect_1");
    ASSERT_TRUE(StepUntil([] { return platform::AdSimulators::ShowingAd() != nullptr; }, 60));
    StepSeconds(1.5);
    EXPECT_EQ(world_.ActiveSceneName(), "VehicleSelection");
    // The same handler as before, so the scene was not merely reloaded under the same name.
    EXPECT_EQ(VehicleSelectHandler::Instance.Get(), screen_);
}

TEST_F(VehicleSelectTest, BackReturnsToTheCharacterScreen) {
    Open();
    ASSERT_TRUE(Click("Canvas/BackBtn"));
    // The scene change takes effect with the next step of the world, not inside the press.
    world_.Step(adstest::kFrame);
    EXPECT_EQ(world_.ActiveSceneName(), "CharacterSelection");
}

// Loads the gameplay scene once per choice and checks the shape, the hitched plough and the
// driver. The choice is set through TractorLook, the same place the confirm button writes to.
TEST_F(VehicleSelectTest, TheConfirmedTractorIsTheOneDrivenInTheGame) {
    struct Case {
        int tractor;
        int driven;  // the shape the gameplay tractor wears
    };
    // A choice outside the list keeps the scene's own tractor, the first.
    Open();
    // Copied by value, because loading the gameplay scene ends the selection screen that screen_
    // points to.
    const std::vector<Vehicle> tractors = screen_->Tractors;
    StaticVariables::CurrentPlayer(5);
    // Choice 7 lies beyond the four tractors and falls back to shape 0. The expected mesh is
    // therefore looked up by the driven index; 7 would read past the list.
    for (const Case c : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.tractor);
        TractorLook::Choose(c.tractor);
        ASSERT_TRUE(world_.LoadSceneNow("Gameplay"));
        ASSERT_TRUE(GameManager::Instance);
        // Fetched anew in each round, since each load builds its own tractor.
        SceneObject* tractor = GameManager::Instance->Vehicle.Get();
        ASSERT_NE(tractor, nullptr);
        tractor->SetActive(true);  // as a tractor level's start does
        world_.Step(adstest::kFrame);
        SceneObject* model = tractor->FindChild("TractorModel");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetComponent<platform::MeshFilter>()->Mesh(),
                  tractors[static_cast<size_t>(c.driven)].Model);
        // The tools stay hitched to whichever shape is driven.
        EXPECT_NE(tractor->FindChild("Plough"), nullptr);
        // At the wheel sits the chosen farmer, not a stand-in.
        SceneObject* driver = tractor->FindChild("Driver00");
        ASSERT_NE(driver, nullptr);
        // No frame is stepped after this, so the farmer's body has to be in place by the time the
        // call returns.
        driver->SetActive(true);
        const auto* look = driver->GetComponent<FarmerLook>();
        ASSERT_NE(look, nullptr);
        ASSERT_EQ(look->Bodies.size(), 19u);
        EXPECT_EQ(driver->GetComponent<platform::MeshFilter>()->Mesh(), look->Bodies[5]);
        // Shows that farmer 5 and the first one differ, so the check above cannot pass with a
        // default body.
        EXPECT_NE(look->Bodies[5], look->Bodies[0]);
    }
}
